#pragma once

class QApplication;

// Applies the "Luna" style sheet carried among the program's resources.
// If it cannot be loaded, warns on standard error and keeps the standard look.
void ApplyLunaStyle(QApplication& app);
