#pragma once

#include <QProxyStyle>

// The platform style with scroll bars that read at a glance: a mid-grey handle on a pale groove.
// The plain style drew a white handle in a grey groove on the white lists, so the groove read as
// the handle and views looked scrolled the wrong way. The colour themes tint texts and buttons
// only, so one neutral handle shows in all of them.
class ScrollBarStyle : public QProxyStyle {
    Q_OBJECT

public:
    using QProxyStyle::QProxyStyle;

    // Makes this the application's style, once.
    static void install();

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget = nullptr) const override;
};
