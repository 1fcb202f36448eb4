#include <QFileDialog>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

#include "platform/folder_picker.h"

// The folder picker of this platform: a directory dialog over the asking
// window with the confirm label asked for, answering once with an absolute
// path, never when cancelled or once its window is gone; and a picker put in
// its place answers for it.

namespace {

QFileDialog* openDialog(QWidget& window)
{
    const QList<QFileDialog*> dialogs = window.findChildren<QFileDialog*>();
    return dialogs.size() == 1 ? dialogs.first() : nullptr;
}

}  // namespace

class TestFolderPicker : public QObject {
    Q_OBJECT

private slots:
    void dialogAnswersOnce_data()
    {
        QTest::addColumn<bool>("accept");
        QTest::newRow("a folder chosen") << true;
        QTest::newRow("cancelled") << false;
    }
    void dialogAnswersOnce()
    {
        QFETCH(bool, accept);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QWidget window;
        auto* asker = new QWidget(&window);
        window.show();
        QStringList answers;
        platform::pickFolder(asker, QStringLiteral("Add"), [&answers](QString path) { answers << path; });

        QPointer<QFileDialog> dialog = openDialog(window);
        QVERIFY(dialog);
        QCOMPARE(dialog->labelText(QFileDialog::Accept), QStringLiteral("Add"));
        QCOMPARE(dialog->fileMode(), QFileDialog::Directory);
        QVERIFY(dialog->testOption(QFileDialog::ShowDirsOnly));
        QCOMPARE(dialog->windowModality(), Qt::WindowModal);
        if (accept) {
            dialog->setDirectory(dir.path());
            dialog->selectFile(dir.path());
            QMetaObject::invokeMethod(dialog, "accept");
        } else {
            dialog->reject();
        }
        // The dialog goes either way.
        QTRY_VERIFY(!dialog);
        QCOMPARE(answers, accept ? QStringList{QDir(dir.path()).absolutePath()} : QStringList{});
    }

    void dialogGoesWithItsWindow()
    {
        bool answered = false;
        QPointer<QFileDialog> dialog;
        {
            QWidget window;
            window.show();
            platform::pickFolder(&window, QStringLiteral("Add"), [&answered](QString) { answered = true; });
            dialog = openDialog(window);
            QVERIFY(dialog);
        }
        QVERIFY(!dialog);
        QVERIFY(!answered);
    }

    void anInstalledPickerAnswers()
    {
        std::function<void(QString)> pending;
        QString label;
        platform::setFolderPicker([&](QWidget*, const QString& confirm, std::function<void(QString)> chosen) {
            label = confirm;
            pending = std::move(chosen);
        });
        QStringList answers;
        {
            QWidget window;
            auto* asker = new QWidget(&window);
            platform::pickFolder(asker, QStringLiteral("Hinzufügen"), [&answers](QString path) { answers << path; });
            QCOMPARE(label, QStringLiteral("Hinzufügen"));
            QVERIFY(window.findChildren<QFileDialog*>().isEmpty());
            // The asking view may go; the window still waits for the answer.
            delete asker;
            pending(QStringLiteral("/music/a"));
            QCOMPARE(answers, QStringList{"/music/a"});
            platform::pickFolder(&window, QStringLiteral("Add"), [&answers](QString path) { answers << path; });
        }
        // An answer after the window has gone is dropped.
        pending(QStringLiteral("/music/b"));
        QCOMPARE(answers, QStringList{"/music/a"});
        platform::setFolderPicker({});
    }
};

QTEST_MAIN(TestFolderPicker)
#include "tst_folder_picker.moc"
