/*
 * Holds the opener in use in an atomic pointer, null until one is set; ownership stays outside.
 */
#include "core/external_opener.h"

#include <atomic>

namespace platform {

namespace {

std::atomic<ExternalOpener*> installedOpener{nullptr};

}  // namespace

ExternalOpener* externalOpener() { return installedOpener.load(); }

void setExternalOpener(ExternalOpener* opener) { installedOpener.store(opener); }

}  // namespace platform
