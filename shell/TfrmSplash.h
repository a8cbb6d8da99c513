#pragma once

// The start-up splash: logo, "VLM" and the version, framed by a thin line.

#include <QFrame>

class TfrmSplash : public QFrame {
    Q_OBJECT
public:
    explicit TfrmSplash(QWidget* parent = nullptr);
};
