/*
 * Sets up a main window for shell tests on a temporary data root. SetUp points MOTRIX3_HOME at a
 * fresh temporary directory, selects the Windows style and sets the double-click interval to zero.
 * A test may then copy the demo catalogue into that root with CopyCatalogue, build and show the
 * window with Open, and drive it through the tap helpers, each of which pumps events after its
 * click. TearDown destroys the window first, then pumps, restores the interval and removes the
 * variable.
 */
#pragma once

// A main window on a temporary data root holding the demo catalogue.

#include "data/DataRoot.h"
#include "shell/MenuTiles.h"
#include "shell/TfrmMotrix3.h"
#include "ui/VisualStyles.h"

#include "motrix3_demo.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QStyleHints>
#include <QTemporaryDir>
#include <QToolButton>

#include <functional>
#include <memory>

class MainWindowFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(home.isValid());
        // The variable is set here, before any window exists, so that a window built by Open finds
        // the temporary root and not a real one.
        qputenv("MOTRIX3_HOME", home.path().toUtf8());
        SetActiveStyle(QStringLiteral("Windows"));
        // Tests click right after a screen is built; the window's guard against double clicks
        // is tested on its own.
        doubleClickInterval = QGuiApplication::styleHints()->mouseDoubleClickInterval();
        QGuiApplication::styleHints()->setMouseDoubleClickInterval(0);
    }
    void TearDown() override {
        // The window goes before Pump so that its deferred deletions are delivered while the data
        // root it read is still in place.
        window.reset();
        Pump();
        QGuiApplication::styleHints()->setMouseDoubleClickInterval(doubleClickInterval);
        qunsetenv("MOTRIX3_HOME");
    }

    void CopyCatalogue() {
        QDir root(home.path());
        ASSERT_TRUE(root.mkpath(QStringLiteral("db")));
        ASSERT_TRUE(QFile::copy(QStringLiteral(MOTRIX3_DEMO_CATALOGUE),
                                root.filePath(QStringLiteral("db/catalogo.db"))));
        // The adapter pictures are copied file by file into adaptadores under the temporary root,
        // beside the catalogue.
        const QDir pictures(QStringLiteral(MOTRIX3_DEMO_ROOT "/adaptadores"));
        root.mkpath(QStringLiteral("adaptadores"));
        for (const QString& name : pictures.entryList(QDir::Files))
            QFile::copy(pictures.filePath(name),
                        root.filePath(QStringLiteral("adaptadores/") + name));
    }

    // beforeShown runs before the event loop has turned once: before the port search's first tick.
    void Open(QSize size = {1920, 1080},
              const std::function<void(TfrmMotrix3&)>& beforeShown = nullptr) {
        window = std::make_unique<TfrmMotrix3>();
        if (beforeShown)
            beforeShown(*window);
        window->resize(size);
        window->show();
        Pump();
    }

    // processEvents alone does not deliver deleteLater requests, so each round also sends
    // DeferredDelete; four rounds let events posted by one round's handlers run in the next.
    static void Pump() {
        for (int i = 0; i < 4; ++i) {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }

    // Only direct children of the tile area count, so widgets nested inside a tile are never
    // returned as tiles.
    template <class T> QList<T*> Children() const {
        return window->TileArea()->findChildren<T*>(Qt::FindDirectChildrenOnly);
    }

    // Returns the first tile whose caption matches exactly; on no match it records a non-fatal
    // failure and returns null, which TapMake and Tap skip while still pumping.
    template <class T> T* Tile(const QString& caption) const {
        for (T* tile : Children<T>())
            if (tile->Caption() == caption)
                return tile;
        ADD_FAILURE() << "no tile " << caption.toStdString();
        return nullptr;
    }

    void TapMake(const QString& caption) {
        if (auto* tile = Tile<TMenuItemS1>(caption))
            tile->Btn->click();
        Pump();
    }
    void Tap(const QString& caption) {
        if (auto* tile = Tile<TMenuItemS2>(caption))
            tile->btn->click();
        Pump();
    }
    void Back() {
        window->btnBack->click();
        Pump();
    }

    QStringList Captions2() const {
        QStringList captions;
        for (const TMenuItemS2* tile : Children<TMenuItemS2>())
            captions << tile->Caption();
        return captions;
    }

    QTemporaryDir home;
    std::unique_ptr<TfrmMotrix3> window;
    int doubleClickInterval = 0;
};
