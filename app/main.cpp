/*
 * Runs MpvPlayer's process preparation before handing a new Shell to runApp.
 */
#include "main.h"

#include "music/mpv_player.h"
#include "shell.h"
#include "ui_engine.h"

namespace app {

void main(const QList<QByteArray>& args)
{
    Q_UNUSED(args);
    MpvPlayer::prepareProcess();
    runApp(new Shell);
}

}  // namespace app
