#pragma once

// The actions the plug-in cards and the Plugins tab share: reloading the
// plug-ins with a count, removing a plug-in after asking, and adding a music
// folder of the local source.

#include <QCoroTask>
#include <QString>

class AppState;
class QWidget;

namespace settings {

// Reloads every plug-in, then tells how many run now.
QCoro::Task<void> _reloadPlugins(AppState& state);

// Asks with the danger confirmation; when confirmed removes the plug-in and
// says so. An empty id (a folder that failed to start) deletes only the folder.
QCoro::Task<void> _uninstall(QWidget* context, AppState& state, QString id, QString name, QString folder);

// Asks the desktop for a folder, its button labelled "Add", and adds it to
// the music folders; nothing when the picker is cancelled.
void _addFolder(AppState& state, QWidget* context);

}  // namespace settings
