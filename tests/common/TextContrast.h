#pragma once

// Whether a window's texts can be read, measured on its rendered pixels: each visible, enabled
// label, button and list cell (and header section) that has a text, every row of a list and
// every part of a scroll area brought into view in turn, is found in the window's image; the
// background is the most common colour of its text area and the text colour the one its strokes
// reach (MeasureText). Their WCAG contrast must reach 4.5:1, or 3:1 for a colour the system names
// for that text. A text that cannot be seen whole fails. Check boxes and list tick boxes must lie
// inside the line or row they stand in.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QCheckBox>
#include <QColor>
#include <QHeaderView>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QPersistentModelIndex>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QRegion>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionViewItem>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QTreeView>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace testsupport {

// WCAG 2 relative luminance of an sRGB colour.
inline double RelativeLuminance(QRgb c) {
    const auto channel = [](int v) {
        const double s = v / 255.0;
        return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(c)) + 0.7152 * channel(qGreen(c)) + 0.0722 * channel(qBlue(c));
}

inline double ContrastRatio(QRgb a, QRgb b) {
    const double la = RelativeLuminance(a), lb = RelativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// 3:1 for a colour the system names for that text (found within a few steps a channel: small or
// thin type may never reach its full colour), else 4.5:1.
inline double RequiredRatio(QRgb text, const std::vector<QRgb>& named) {
    for (const QRgb n : named)
        if (std::abs(qRed(text) - qRed(n)) <= 12 && std::abs(qGreen(text) - qGreen(n)) <= 12 &&
            std::abs(qBlue(text) - qBlue(n)) <= 12)
            return 3.0;
    return 4.5;
}

struct TextContrast {
    QRgb background = 0;
    QRgb text = 0;
    double ratio = 0;
};

// Within a few steps a channel: neighbouring shades of one background, or a shade of it too faint
// to read as text.
inline bool Near(QRgb a, QRgb b) {
    constexpr int kSteps = 24;
    return std::abs(qRed(a) - qRed(b)) <= kSteps && std::abs(qGreen(a) - qGreen(b)) <= kSteps &&
           std::abs(qBlue(a) - qBlue(b)) <= kSteps;
}

// The text's contrast inside `area` of `image`.
//
// The background is the most common colour, counted by coarse buckets (16 steps a channel) so that
// a gradient's neighbouring rows count as one. A pixel near it, or near its own row's most common
// colour where that fills half the row (the rows of a background shaded from top to bottom, a
// border line), is background; the rest is the text's ink.
//
// The text's colour is the colour its strokes reach: ranked by contrast with the background, the
// ink pixel a tenth of the way from the strongest. Anti-aliased edges make up the weaker part
// (small type has more edge than core, so its most common shade is an edge's), and a few stray
// pixels, fewer than a tenth of the ink, cannot set it. Without ink no text shows: the text's
// colour is the background's.
inline TextContrast MeasureText(const QImage& image, const QRegion& area) {
    const auto bucketOf = [](QRgb c) {
        return (qRed(c) >> 4) << 8 | (qGreen(c) >> 4) << 4 | qBlue(c) >> 4;
    };
    const QRegion inside = area & QRegion(image.rect());
    std::unordered_map<int, int> buckets;
    std::unordered_map<QRgb, int> exact;
    std::unordered_map<int, std::unordered_map<QRgb, int>> rows;
    for (const QRect& r : inside)
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x) {
                const QRgb c = image.pixel(x, y) | 0xff000000;
                ++buckets[bucketOf(c)];
                ++exact[c];
                ++rows[y][c];
            }
    TextContrast out;
    if (buckets.empty())
        return out;
    const int bucket = std::max_element(buckets.begin(), buckets.end(), [](auto& a, auto& b) {
                           return a.second < b.second;
                       })->first;
    int best = -1;
    for (const auto& [c, n] : exact)
        if (bucketOf(c) == bucket && n > best) {
            best = n;
            out.background = c;
        }
    std::unordered_map<int, QRgb> rowBackground;
    for (const auto& [y, counts] : rows) {
        int total = 0, most = 0;
        QRgb common = 0;
        for (const auto& [c, n] : counts) {
            total += n;
            if (n > most || (n == most && c < common)) {
                most = n;
                common = c;
            }
        }
        if (2 * most >= total)
            rowBackground[y] = common;
    }
    std::unordered_map<QRgb, int> ink;
    int inkCount = 0;
    for (const QRect& r : inside)
        for (int y = r.top(); y <= r.bottom(); ++y) {
            const auto own = rowBackground.find(y);
            for (int x = r.left(); x <= r.right(); ++x) {
                const QRgb c = image.pixel(x, y) | 0xff000000;
                if (!Near(c, out.background) &&
                    (own == rowBackground.end() || !Near(c, own->second))) {
                    ++ink[c];
                    ++inkCount;
                }
            }
        }
    std::vector<std::pair<double, QRgb>> ranked;
    for (const auto& [c, n] : ink)
        ranked.emplace_back(ContrastRatio(c, out.background), c);
    std::sort(ranked.begin(), ranked.end());
    out.text = out.background;
    for (int below = 0; const auto& [ratio, c] : ranked) {
        below += ink[c];
        if (below > inkCount * 9 / 10) {
            out.text = c;
            break;
        }
    }
    out.ratio = ContrastRatio(out.text, out.background);
    return out;
}

namespace textcontrast {

// One text to measure: what it is, where it lies now and how to bring it into view.
struct TextArea {
    std::string what;
    std::function<QRect()> rect; // in owner's coordinates; invalid when it is not laid out
    QWidget* owner = nullptr;
    std::function<void()> scroll; // the owner's own scrolling, for a list row
};

// Where a text area lies in the window when all of it shows, else what hides it: an ancestor it
// does not fit in (scrolled away, cut off) or widgets stacked above it (a side panel).
struct Sight {
    QRegion region;
    const QWidget* cutBy = nullptr;
    std::vector<const QWidget*> covers;
};

inline bool Shown(const QWidget* w, const QWidget* window) {
    return w->isVisible() && w->isEnabled() && w->window() == window;
}

inline std::string Describe(const QWidget* w, const QString& text) {
    QString t = text.simplified();
    if (t.size() > 40)
        t = t.left(40) + QStringLiteral("...");
    return std::string(w->metaObject()->className()) + " " + w->objectName().toStdString() + " \"" +
           t.toStdString() + "\"";
}

inline std::string Name(const QWidget* w) {
    if (w->objectName() == QLatin1String("qt_scrollarea_viewport") && w->parentWidget() != nullptr)
        w = w->parentWidget();
    return std::string(w->metaObject()->className()) +
           (w->objectName().isEmpty() ? "" : " " + w->objectName().toStdString());
}

// `rect` of w, without w's visible children, as the window shows it.
inline Sight Locate(const QWidget* w, const QRect& rect, const QWidget* window) {
    Sight out;
    QRegion whole(rect);
    for (const QObject* o : w->children())
        if (const auto* child = qobject_cast<const QWidget*>(o);
            child != nullptr && child->isVisible() && !child->isWindow())
            whole -= child->geometry();
    if (!rect.isValid() || whole.isEmpty()) {
        out.cutBy = w;
        return out;
    }
    const QRect bounds = whole.boundingRect();
    for (const QWidget* a = w;; a = a->parentWidget()) {
        if (!a->rect().contains(QRect(w->mapTo(a, bounds.topLeft()), bounds.size()))) {
            out.cutBy = a;
            return out;
        }
        if (a == window)
            break;
    }
    const QRegion inWindow = whole.translated(w->mapTo(window, QPoint(0, 0)));
    for (const QWidget* a = w; a != window; a = a->parentWidget()) {
        const QObjectList& siblings = a->parentWidget()->children();
        for (auto i = siblings.indexOf(const_cast<QWidget*>(a)) + 1; i < siblings.size(); ++i)
            if (const auto* s = qobject_cast<const QWidget*>(siblings[i]);
                s != nullptr && s->isVisible() && !s->isWindow() &&
                inWindow.intersects(QRect(s->parentWidget()->mapTo(window, s->pos()), s->size())))
                out.covers.push_back(s);
    }
    if (out.covers.empty())
        out.region = inWindow;
    return out;
}

inline Sight Locate(const TextArea& a, const QWidget* window) {
    return Locate(a.owner, a.rect(), window);
}

// Scrolls the text's list to its row, then each scroll area that holds it, innermost first, so
// that the text starts its view: the texts that follow come into view with it. A text larger than
// the view shows its start.
inline void Reveal(const TextArea& a) {
    if (a.scroll)
        a.scroll();
    const QRect rect = a.rect();
    if (!rect.isValid())
        return;
    const auto bring = [](QScrollBar* bar, int from, int to, int extent) {
        if (from < bar->value() || to >= bar->value() + extent)
            bar->setValue(from);
    };
    for (QWidget* w = a.owner->parentWidget(); w != nullptr && !w->isWindow();
         w = w->parentWidget()) {
        auto* area = qobject_cast<QScrollArea*>(w);
        if (area == nullptr || area->widget() == nullptr ||
            (area->widget() != a.owner && !area->widget()->isAncestorOf(a.owner)))
            continue;
        const QRect r(a.owner->mapTo(area->widget(), rect.topLeft()), rect.size());
        bring(area->horizontalScrollBar(), r.left(), r.right(), area->viewport()->width());
        bring(area->verticalScrollBar(), r.top(), r.bottom(), area->viewport()->height());
    }
}

// Exposes the delegate's filling of an item's option from the model.
class ItemOption : public QStyledItemDelegate {
public:
    QStyleOptionViewItem For(const QAbstractItemView* view, const QModelIndex& index,
                             const QRect& rect) const {
        QStyleOptionViewItem opt;
        opt.initFrom(view);
        opt.widget = view;
        opt.rect = rect;
        opt.decorationSize = view->iconSize().isValid()
                                 ? view->iconSize()
                                 : QSize(view->style()->pixelMetric(QStyle::PM_SmallIconSize),
                                         view->style()->pixelMetric(QStyle::PM_SmallIconSize));
        initStyleOption(&opt, index);
        return opt;
    }
};

inline QRect ButtonTextRect(QAbstractButton* b) {
    QStyleOptionButton opt;
    opt.initFrom(b);
    opt.text = b->text();
    opt.icon = b->icon();
    opt.iconSize = b->iconSize();
    if (qobject_cast<QCheckBox*>(b) != nullptr)
        return b->style()->subElementRect(QStyle::SE_CheckBoxContents, &opt, b);
    if (qobject_cast<QRadioButton*>(b) != nullptr)
        return b->style()->subElementRect(QStyle::SE_RadioButtonContents, &opt, b);
    if (qobject_cast<QPushButton*>(b) != nullptr)
        return b->style()->subElementRect(QStyle::SE_PushButtonContents, &opt, b);
    // Tool buttons: inside the border and its rounded corners.
    return b->rect().adjusted(4, 4, -4, -4);
}

inline bool ShowsText(const QAbstractButton* b) {
    if (b->text().trimmed().isEmpty())
        return false;
    // A tool button without a picture shows its text whatever its style.
    if (const auto* tool = qobject_cast<const QToolButton*>(b); tool && !tool->icon().isNull()) {
        Qt::ToolButtonStyle s = tool->toolButtonStyle();
        if (s == Qt::ToolButtonFollowStyle)
            s = Qt::ToolButtonStyle(tool->style()->styleHint(QStyle::SH_ToolButtonStyle));
        return s != Qt::ToolButtonIconOnly;
    }
    return true;
}

// The text area of a cell in its view's viewport: right of its tick box and picture, and, for a
// row wider than its list, the part the list shows (it reads from its start). Invalid for a row
// that is not laid out (hidden, or under a closed branch).
inline QRect CellText(const QAbstractItemView* view, const QModelIndex& index,
                      const ItemOption& options) {
    const QRect cell = view->visualRect(index);
    if (!cell.isValid())
        return {};
    QRect shown = cell;
    shown.setLeft(std::max(shown.left(), 0));
    shown.setRight(std::min(shown.right(), view->viewport()->width() - 1));
    const QStyleOptionViewItem opt = options.For(view, index, cell);
    // Delegates place the text right of the picture and the tick box in ways of their own.
    if (opt.features & QStyleOptionViewItem::HasDecoration)
        shown.setLeft(std::max(
            shown.left(),
            view->style()->subElementRect(QStyle::SE_ItemViewItemDecoration, &opt, view).right() +
                1));
    if (opt.features & QStyleOptionViewItem::HasCheckIndicator)
        shown.setLeft(
            std::max(shown.left(),
                     view->style()
                             ->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &opt, view)
                             .right() +
                         1));
    return shown;
}

// Cells of an item view (every row laid out, scrolled away or not, and every column shown, or a
// header's sections) with their text areas; `boxesOutside` gets each tick box that does not lie
// inside its row.
inline void ViewTexts(QAbstractItemView* view, std::vector<TextArea>& out,
                      std::vector<std::string>& boxesOutside) {
    QWidget* viewport = view->viewport();
    if (auto* header = qobject_cast<QHeaderView*>(view)) {
        const QAbstractItemModel* model = header->model();
        if (model == nullptr)
            return;
        for (int i = 0; i < header->count(); ++i) {
            const QString text = model->headerData(i, header->orientation()).toString();
            if (header->isSectionHidden(i) || header->sectionSize(i) <= 0 ||
                text.trimmed().isEmpty())
                continue;
            out.push_back({Describe(view, text) + " (header)",
                           [header, viewport, i] {
                               const QRect section =
                                   header->orientation() == Qt::Horizontal
                                       ? QRect(header->sectionViewportPosition(i), 0,
                                               header->sectionSize(i), viewport->height())
                                       : QRect(0, header->sectionViewportPosition(i),
                                               viewport->width(), header->sectionSize(i));
                               return section.adjusted(4, 3, -4, -3);
                           },
                           viewport, nullptr});
        }
        return;
    }
    const QAbstractItemModel* model = view->model();
    if (model == nullptr)
        return;
    const auto options = std::make_shared<ItemOption>();
    const auto* tree = qobject_cast<const QTreeView*>(view);
    const auto visit = [&](const auto& self, const QModelIndex& parent) -> void {
        for (int row = 0; row < model->rowCount(parent); ++row) {
            for (int column = 0; column < model->columnCount(parent); ++column) {
                const QModelIndex index = model->index(row, column, parent);
                const QRect cell = view->visualRect(index);
                if ((tree != nullptr && tree->isColumnHidden(column)) || !cell.isValid())
                    continue;
                const QStyleOptionViewItem opt = options->For(view, index, cell);
                if (opt.features & QStyleOptionViewItem::HasCheckIndicator) {
                    const QRect box = view->style()->subElementRect(
                        QStyle::SE_ItemViewItemCheckIndicator, &opt, view);
                    if (!cell.contains(box))
                        boxesOutside.push_back(Describe(view, opt.text) + ": a tick box of " +
                                               std::to_string(box.height()) + " px from y " +
                                               std::to_string(box.top() - cell.top()) +
                                               " in a row of " + std::to_string(cell.height()));
                }
                if (opt.text.trimmed().isEmpty())
                    continue;
                const QPersistentModelIndex kept(index);
                out.push_back(
                    {Describe(view, opt.text) + " (row " + std::to_string(row) + ")",
                     [view, kept, options] { return CellText(view, kept, *options); }, viewport,
                     [view, kept] {
                         const QRect shown = view->visualRect(kept);
                         if (shown.top() < 0 || shown.bottom() >= view->viewport()->height())
                             view->scrollTo(kept, QAbstractItemView::PositionAtTop);
                     }});
            }
            if (model->hasChildren(model->index(row, 0, parent)) &&
                (tree == nullptr || tree->isExpanded(model->index(row, 0, parent))))
                self(self, model->index(row, 0, parent));
        }
    };
    visit(visit, view->rootIndex());
}

} // namespace textcontrast

// Texts a case leaves out, with the reason: those `widget` shows, its own and its children's, or
// those that stay under it however they are scrolled (a side panel).
struct LeftOut {
    enum Part { Shown, Under };
    const QWidget* widget;
    Part part;
    std::string reason;
};

// Renders `window` and checks every text it shows and every tick box it holds; `named` are the
// text colours the system names on that screen. Each text is brought into view in turn (its
// list scrolled to its row, its scroll areas to it) and measured whole; one that cannot be seen
// whole fails, unless only a widget the case leaves out hides it. The scroll positions come back
// at the end.
inline void ExpectReadable(QWidget* window, const std::string& where,
                           const std::vector<QRgb>& named = {},
                           const std::vector<LeftOut>& leftOut = {}) {
    using namespace textcontrast;
    std::vector<TextArea> areas;
    std::vector<std::string> boxesOutside;
    for (QLabel* label : window->findChildren<QLabel*>())
        if (Shown(label, window) && !label->text().trimmed().isEmpty())
            areas.push_back({Describe(label, label->text()),
                             [label] { return label->contentsRect(); }, label, nullptr});
    // A button's picture is swapped for a clear one of its size while the window is drawn, so
    // that only the caption and what lies under it are measured.
    std::vector<std::pair<QAbstractButton*, QIcon>> pictures;
    for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
        if (!Shown(button, window) || !ShowsText(button))
            continue;
        areas.push_back({Describe(button, button->text()),
                         [button] { return ButtonTextRect(button); }, button, nullptr});
        if (auto* box = qobject_cast<QCheckBox*>(button)) {
            QStyleOptionButton opt;
            opt.initFrom(box);
            const QRect indicator =
                box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &opt, box);
            if (!box->rect().contains(indicator))
                boxesOutside.push_back(Describe(box, box->text()) + ": a tick box of " +
                                       std::to_string(indicator.height()) + " px on a line of " +
                                       std::to_string(box->height()));
        }
        if (!button->icon().isNull()) {
            QPixmap clear(button->iconSize());
            clear.fill(Qt::transparent);
            pictures.emplace_back(button, button->icon());
            button->setIcon(QIcon(clear));
        }
    }
    for (QAbstractItemView* view : window->findChildren<QAbstractItemView*>())
        if (Shown(view, window))
            ViewTexts(view, areas, boxesOutside);
    for (const std::string& box : boxesOutside)
        ADD_FAILURE() << where << ": " << box;

    std::vector<std::pair<QScrollBar*, int>> scrolled;
    for (QAbstractScrollArea* area : window->findChildren<QAbstractScrollArea*>())
        for (QScrollBar* bar : {area->horizontalScrollBar(), area->verticalScrollBar()})
            scrolled.emplace_back(bar, bar->value());

    // In rounds: what shows whole is measured, then the first text not yet measured is brought
    // into view for the next round. A text is brought into view once: one that does not show
    // whole then is hidden for good.
    std::vector<int> leftOutCount(leftOut.size(), 0);
    std::vector<std::size_t> pending;
    for (std::size_t i = 0; i < areas.size(); ++i) {
        std::size_t k = 0;
        while (k < leftOut.size() && !(leftOut[k].part == LeftOut::Shown &&
                                       (leftOut[k].widget == areas[i].owner ||
                                        leftOut[k].widget->isAncestorOf(areas[i].owner))))
            ++k;
        if (k < leftOut.size())
            ++leftOutCount[k];
        else
            pending.push_back(i);
    }
    std::vector<bool> revealed(areas.size(), false);
    int measured = 0;
    while (!pending.empty()) {
        const QImage image = window->grab().toImage();
        std::vector<std::size_t> unseen;
        for (const std::size_t i : pending) {
            const QRegion area = Locate(areas[i], window).region;
            if (area.isEmpty()) {
                unseen.push_back(i);
                continue;
            }
            ++measured;
            const TextContrast c = MeasureText(image, area);
            EXPECT_GE(c.ratio, RequiredRatio(c.text, named))
                << where << ": " << areas[i].what << " at " << area.boundingRect().x() << ","
                << area.boundingRect().y() << " " << area.boundingRect().width() << "x"
                << area.boundingRect().height() << " drawn in "
                << QColor(c.text).name().toStdString() << " on "
                << QColor(c.background).name().toStdString() << ", "
                << QString::number(c.ratio, 'f', 2).toStdString() << ":1";
        }
        pending = std::move(unseen);
        while (!pending.empty()) {
            const std::size_t next = pending.front();
            if (!revealed[next]) {
                revealed[next] = true;
                Reveal(areas[next]);
                if (!Locate(areas[next], window).region.isEmpty())
                    break;
            }
            const Sight sight = Locate(areas[next], window);
            pending.erase(pending.begin());
            std::size_t cover = 0;
            while (cover < leftOut.size() && !(sight.cutBy == nullptr && sight.covers.size() == 1 &&
                                               leftOut[cover].part == LeftOut::Under &&
                                               sight.covers.front() == leftOut[cover].widget))
                ++cover;
            if (cover < leftOut.size()) {
                ++leftOutCount[cover];
                continue;
            }
            std::string hidden;
            if (sight.cutBy != nullptr)
                hidden = "cut off by " + Name(sight.cutBy);
            for (const QWidget* w : sight.covers)
                hidden += (hidden.empty() ? "covered by " : ", covered by ") + Name(w);
            ADD_FAILURE() << where << ": " << areas[next].what << " cannot be seen whole, "
                          << (hidden.empty() ? "it moved while the window was drawn" : hidden);
        }
    }

    for (auto& [bar, value] : scrolled)
        bar->setValue(value);
    for (auto& [button, icon] : pictures)
        button->setIcon(icon);
    for (std::size_t k = 0; k < leftOut.size(); ++k)
        EXPECT_GT(leftOutCount[k], 0)
            << where << ": nothing " << (leftOut[k].part == LeftOut::Shown ? "in " : "under ")
            << Name(leftOut[k].widget) << " to leave out as " << leftOut[k].reason;
    EXPECT_GT(measured, 0) << where << ": no text shows whole";
}

} // namespace testsupport
