#pragma once

namespace bench {

// Where a window's paint has arrived once it is painted: under the offscreen platform, in the
// widget's backing store, which is all there is; under X, only once the X server has taken the
// image the backing store's flush sent it, which happens some time after the widget's paint.

// True when this process draws on an X server.
bool drawsOnXServer();

// Under X: one request that the server answers only after it has handled every request sent
// before it, and its reply, waited for. Once it returns, the server has drawn every paint that
// the window flushed before the call. Returns the milliseconds it took; 0 without X.
double waitForXServer();

} // namespace bench
