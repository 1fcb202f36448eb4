#include "shell/shell.h"

Shell::Shell(QWidget* parent) : QWidget(parent) { setObjectName(QStringLiteral("shell")); }
