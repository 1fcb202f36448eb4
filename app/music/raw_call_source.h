#pragma once

#include <QCoroTask>
#include <QString>

#include "core/json.h"

class Source;

// A source whose results arrive as raw JSON from a plug-in operation. The
// plug-in source implements it beside Source; the data access of AppState
// sends such sources' results through the result store.
class RawCallSource {
public:
    virtual ~RawCallSource();

    // The result of the plug-in operation `op` with its arguments. With `tag`,
    // every object of a list result carries "source": the source's id.
    virtual QCoro::Task<Json> raw(QString op, Json params, bool tag = false) = 0;
};

// The raw-call side of a source, or nullptr when it is not a plug-in.
RawCallSource* rawCallerOf(Source* source);
