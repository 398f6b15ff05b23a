/*
 * Gives the restore and the save a window without a window system: each PersistentWindow call
 * reads or changes a plain public field. A test sets the fields, passes the object to RestoreState
 * or SaveState and compares the fields afterwards. Values are stored just as the caller passes
 * them, neither clamped nor checked, so a wrong result comes from the code under test.
 */
#pragma once

#include "platform/error.h"
#include "settings/persistentwindow.h"

#include <QStringList>

// The main window as plain values, in twips, for the restore and the save.
struct FakeWindow : settings::PersistentWindow
{
    float left = 1000.0f; // the designed position
    float top = 2000.0f;
    float width = 5055.0f; // the designed outer size
    float height = 3735.0f;
    float screenWidth = 28800.0f;
    float screenHeight = 16200.0f;
    QList<QRectF> screens; // empty: the one screen of screenWidth by screenHeight
    QList<QRectF> areas;   // empty: the whole of each screen
    float titleBarHeight = 450.0f;
    QSizeF smallest{1500.0f, 1500.0f};
    int zoom = 0;
    QStringList captions;
    QStringList history;
    QString heldPath = QStringLiteral("<unset>");
    QString folder = QStringLiteral("/opt/quorvel");
    bool leftFails = false;
    bool knowsPosition = true;

    bool positionKnown() const override { return knowsPosition; }
    float windowLeftTwips() const override { return left; }
    void setWindowLeftTwips(float twips) override
    {
        // The throw comes before the assignment, so a refused move leaves left as it was, 1000
        // unless the test changed it.
        if (leftFails)
            throw platform::Error(QStringLiteral("the window cannot move"));
        left = twips;
    }
    float windowTopTwips() const override { return top; }
    void setWindowTopTwips(float twips) override { top = twips; }
    float windowWidthTwips() const override { return width; }
    float windowHeightTwips() const override { return height; }
    float screenWidthTwips() const override { return screenWidth; }
    float screenHeightTwips() const override { return screenHeight; }
    QList<QRectF> screensTwips() const override
    {
        // Built on each call, so a test that changes only screenWidth or screenHeight gets a
        // matching screen at 0, 0.
        return screens.isEmpty() ? QList<QRectF>{QRectF(0, 0, screenWidth, screenHeight)} : screens;
    }
    float titleBarHeightTwips() const override { return titleBarHeight; }
    QList<QRectF> availableAreasTwips() const override { return areas.isEmpty() ? screensTwips() : areas; }
    QSizeF smallestSizeTwips() const override { return smallest; }
    void setWindowSizeTwips(float w, float h) override
    {
        width = w;
        height = h;
    }
    int paneZoom() const override { return zoom; }
    void setPaneZoom(int step) override { zoom = step; }
    // Captions are appended, not replaced, so a test can check how many were set and in which
    // order.
    void setDirectoryCaption(const QString &directory) override { captions += directory; }
    int historyCount() const override { return int(history.size()); }
    QString historyItem(int index) const override { return history.at(index); }
    void appendHistoryItem(const QString &text) override { history += text; }
    int historyCapacity() const override { return 10; }
    QString savePath() const override { return heldPath; }
    void setSavePath(const QString &path) override { heldPath = path; }
    QString applicationFolder() const override { return folder; }
};
