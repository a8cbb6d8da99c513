#pragma once

// A horizontal LED bar: segments lit from the left up to the position between the minimum and the
// maximum, in one section colour, the unlit ones shown dimmed, on black.

#include <QColor>
#include <QWidget>

class LedBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSegmentSize = 5;
    static constexpr int kSpacing = 2;
    static constexpr int kMargin = 2;

    explicit LedBar(QWidget* parent = nullptr);

    double Minimum() const { return fMin; }
    void SetMinimum(double v);
    double Maximum() const { return fMax; }
    void SetMaximum(double v);
    double Position() const { return fPosition; }
    void SetPosition(double v);
    QColor SectionColour() const { return fColour; }
    void SetSectionColour(const QColor& colour);

    // Segments that fit the width, and how many of them are lit (none when the maximum is not
    // above the minimum, or the position is not a number).
    int SegmentCount() const;
    int LitSegments() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double fMin = 0;
    double fMax = 100;
    double fPosition = 0;
    QColor fColour = QColor(0x00, 0xFF, 0x00);
};
