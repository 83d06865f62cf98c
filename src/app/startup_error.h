#pragma once

#include "data/failure.h"
#include "ui/message_boxes.h"

namespace app {

// The start-up error dialog for a failure: its title, icon and lines chosen by the code.
ui::Message startupErrorMessage(const data::Failure& failure);

} // namespace app
