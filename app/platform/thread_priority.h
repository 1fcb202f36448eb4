#pragma once

// Work done beside the frames (decoding covers, finding their palettes,
// making their pictures) runs below the threads that paint, so that a busy
// machine takes its time from that work and not from the frames.

namespace platform {

// Lowers the calling thread below the priority it started with, once: later
// calls from the same thread do nothing (an unprivileged thread could not
// raise it again anyway).
void keepThreadInBackground();

}  // namespace platform
