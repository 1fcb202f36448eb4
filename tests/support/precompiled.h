// The project headers that most test programs include, parsed once with the
// common ones for the support library and shared by every test program.
#pragma once

#include "l10n/l10n.h"
#include "state/app_state.h"
#include "support/app_state_test_access.h"
#include "support/json_text.h"
#include "support/task_wait.h"
#include "support/temp_env.h"
#include "support/test_files.h"
#include "support/view_fixture.h"
#include "ui/buttons.h"
#include "ui/motion.h"
#include "ui/theme.h"
