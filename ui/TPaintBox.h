#pragma once

#include <QWidget>

#include <functional>

// A plain drawing area: its owner paints it through OnPaint, as a paint box does.
class TPaintBox : public QWidget
{
    Q_OBJECT

public:
    explicit TPaintBox(QWidget* parent = nullptr);

    std::function<void(QPainter&)> OnPaint;

protected:
    void paintEvent(QPaintEvent* event) override;
};
