#pragma once

#include <QString>

namespace app {

// The window caption: the product words and the version major.0minor, so 1.2 reads
// "Version. 1.02" and 1.12 reads "Version. 1.012".
QString composedCaption(int major, int minor);

// The caption of this build, from its file version.
QString composedCaption();

} // namespace app
