/*
 * Nests a see-through scroll area in a filled frame; rows stack from the top of an inner body,
 * which clear() empties for a refill.
 */
#include "kit/ScrollableFrame.h"

#include "kit/Placement.h"
#include "kit/ScrollBarStyle.h"

#include <QScrollArea>
#include <QScrollBar>

namespace corvanta {

ScrollableFrame::ScrollableFrame(QWidget* parent, const QString& fill, int cornerRadius)
    : Frame(parent, fill, cornerRadius)
    , area_(new QScrollArea(this))
    , body_(new Frame) {
    area_->setFrameShape(QFrame::NoFrame);
    // The body stretches to fill the viewport, and bars appear only once its minimum size exceeds
    // that.
    area_->setWidgetResizable(true);
    area_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    ScrollBarStyle::apply(area_->verticalScrollBar());
    ScrollBarStyle::apply(area_->horizontalScrollBar());
    // The frame paints the fill; the scroll area stays see-through.
    area_->viewport()->setAutoFillBackground(false);
    // body_ was created without a parent; the scroll area takes ownership here.
    area_->setWidget(body_);
    body_->setAutoFillBackground(false); // setWidget turned it on
    bodyLayout_ = vstack(body_);
    bodyLayout_->setAlignment(Qt::AlignTop);
    auto* own = vstack(this);
    own->addWidget(area_);
}

void ScrollableFrame::clear() {
    destroy_children(body_);
    bodyLayout_->setAlignment(Qt::AlignTop);
}

} // namespace corvanta
