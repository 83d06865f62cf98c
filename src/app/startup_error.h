#pragma once

#include "data/failure.h"
#include "ui/message_boxes.h"

namespace app {

// The start-up error dialog for a failure: its title, icon and lines chosen by the code. A
// missing file is asked for in `folder` (native form) when the data files are not the program
// folder's; else in the program folder, as the dialog has always said.
ui::Message startupErrorMessage(const data::Failure& failure, const QString& folder = {});

} // namespace app
