#pragma once

class QApplication;

// Velmora's look, for the program and for anything that draws its window:
// the 8-point Tahoma font (or the sans-serif face where Tahoma is missing)
// with Chinese in the Simplified Chinese face (Noto Sans CJK SC), the "Luna"
// style sheet on Fusion, and Qt's own Simplified Chinese texts for its
// standard dialogs and menus (确定, 复制, 粘贴…), whatever the system locale
// is, since the whole interface is Chinese. A part that cannot
// be loaded is said on standard error and left at Qt's default.
void ApplyAppLook(QApplication& app);
