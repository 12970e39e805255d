/*
 * Maps a POSIX errno value to a short Chinese reason for the store's messages, and gives one
 * reason to codes that mean the same to a user.
 */
#include "velmora/system_reason.h"

#include <cerrno>
#include <cstring>

namespace velmora {

std::string SystemReason(int error) {
  switch (error) {
    case ENOENT:
      return "没有这个文件或文件夹";
    case EACCES:
    case EPERM:
      return "没有权限";
    case EROFS:
      return "所在的文件系统是只读的";
    case ENOSPC:
      return "磁盘已满";
    case EDQUOT:
      return "超出磁盘配额";
    case EISDIR:
      return "这是一个文件夹";
    case ENOTDIR:
      return "路径中有一段不是文件夹";
    case EEXIST:
      return "文件已存在";
    case EIO:
      return "读写设备出错";
    case ENAMETOOLONG:
      return "文件名太长";
    case ELOOP:
      return "符号链接太多或成环";
    case EBADF:
      return "它已关闭";
    case ENXIO:
    case ENODEV:
      return "没有这个设备";
    case ETXTBSY:
      return "文件正被使用";
    case EMFILE:
    case ENFILE:
      return "打开的文件太多";
    case ENOMEM:
      return "内存不足";
    case EFBIG:
      return "文件太大";
    default:
      // Any unlisted code falls back to the C library's own text, which follows the C locale
      // rather than being Chinese.
      return std::strerror(error);
  }
}

}  // namespace velmora
