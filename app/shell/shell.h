#pragma once

#include <QWidget>

// The window's main layout: navigation rail, page host, mini player and the
// layers above the pages: an area the root view fills.
class Shell : public QWidget {
    Q_OBJECT

public:
    explicit Shell(QWidget* parent = nullptr);
};
