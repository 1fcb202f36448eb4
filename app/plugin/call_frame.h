#pragma once

#include <QByteArrayView>
#include <QString>
#include <optional>

namespace plugin {

// A "call" message read from its frame's text as the program writes it,
// ["call",<id>,"<operation>",<parameters>], without building its JSON tree:
// the parameters cross on to the script as the text they came in.
struct CallFrame {
    qint64 id = 0;
    QString op;
    QByteArrayView opText;      // the operation as a JSON string, quotes included
    QByteArrayView paramsText;  // an object's JSON text, or null (no parameters)
};

// The call, when the frame is one written that way with an object or null as
// its parameters; none for any other frame, which the full parser then reads
// (also a frame that is not JSON, or a call written in another way). The
// views point into the frame.
std::optional<CallFrame> readCallFrame(QByteArrayView frame);

}  // namespace plugin
