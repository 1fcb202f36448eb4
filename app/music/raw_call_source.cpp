/*
 * Finds a source's raw-call side by its run-time type, across unrelated bases.
 */
#include "music/raw_call_source.h"

#include "music/source.h"

RawCallSource::~RawCallSource() = default;

RawCallSource* rawCallerOf(Source* source) { return dynamic_cast<RawCallSource*>(source); }
