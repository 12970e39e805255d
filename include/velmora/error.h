#pragma once
// Why a call of the library gave no result, as a code beside the message:
// a program can tell a birth the calendar refused from a failure without
// matching the Chinese text.

namespace velmora {

enum class ErrorCode {
  kNone = 0,        // a result
  kRejected,        // the calendar refused the birth or an option as given (message says why, in Chinese)
  kPillarsRefused,  // a reverse lookup's pillars no birth can have (FindAnswer::refused says why)
  kEngineFailed,    // the calendar's script or its engine failed (error holds what and where)
  kFactsMalformed,  // the facts lack a key or hold another kind of value there (FactsError)
};

}  // namespace velmora
