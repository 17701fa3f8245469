#pragma once
// What a widget draws as text, read off its own painting: every run of text
// the painter draws, where it stands and which way it runs. The order of the
// runs on a line is the order the reader sees, whatever fonts the machine has
// (a missing glyph is still drawn, as a box, in its place).
#include <QChar>
#include <QList>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QRectF>
#include <QString>
#include <QTransform>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>

struct DrawnRun {
    QRectF box;  // in the coordinates of the widget painted
    double baseline = 0.0;
    QString text;  // in the order it is stored, not shown
    bool rightToLeft = false;
};

namespace DrawnTextDetail {

class RecordingEngine : public QPaintEngine {
public:
    RecordingEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState& state) override
    {
        if (state.state() & QPaintEngine::DirtyTransform)
            m_transform = state.transform();
    }
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawPath(const QPainterPath&) override {}
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
    void drawTextItem(const QPointF& p, const QTextItem& item) override
    {
        DrawnRun run;
        const QPointF origin = m_transform.map(p);
        run.baseline = origin.y();
        run.box = QRectF(origin.x(), origin.y() - item.ascent(), item.width(), item.ascent() + item.descent());
        run.text = item.text();
        run.rightToLeft = (item.renderFlags() & QTextItem::RightToLeft) != 0;
        runs.append(run);
    }
    Type type() const override { return QPaintEngine::User; }

    QList<DrawnRun> runs;

private:
    QTransform m_transform;
};

class RecordingDevice : public QPaintDevice {
public:
    explicit RecordingDevice(QSize size) : m_size(size) {}
    QPaintEngine* paintEngine() const override { return &m_engine; }
    QList<DrawnRun> Runs() const { return m_engine.runs; }

protected:
    int metric(PaintDeviceMetric m) const override
    {
        switch (m) {
        case PdmWidth:
            return m_size.width();
        case PdmHeight:
            return m_size.height();
        case PdmWidthMM:
            return m_size.width() * 254 / 960;
        case PdmHeightMM:
            return m_size.height() * 254 / 960;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDepth:
            return 32;
        case PdmNumColors:
            return 0x7fffffff;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(QPaintDevice::devicePixelRatioFScale());
        default:
            return 0;
        }
    }

private:
    QSize m_size;
    mutable RecordingEngine m_engine;
};

// Marks that set text apart or turn it around; they are not seen.
inline bool IsDirectionMark(QChar c)
{
    const ushort u = c.unicode();
    return (u >= 0x2066 && u <= 0x2069) || (u >= 0x202A && u <= 0x202E) || u == 0x200E || u == 0x200F ||
           u == 0x061C;
}

}  // namespace DrawnTextDetail

// The runs of text the widget and its children draw, in the widget's coordinates.
inline QList<DrawnRun> DrawnRuns(QWidget* widget)
{
    DrawnTextDetail::RecordingDevice device(widget->size().expandedTo(QSize(1, 1)));
    widget->render(&device, QPoint(), QRegion(), QWidget::DrawChildren);
    return device.Runs();
}

// The lines of text the runs show, top to bottom, each as a reader sees it
// from left to right: the runs in the order they stand and the letters of a
// run drawn right to left turned round, with the marks that are not seen
// taken out. Only the runs that start inside the area count (all when empty).
inline QStringList VisualLines(const QList<DrawnRun>& runs, const QRectF& area = QRectF())
{
    std::map<long, QList<DrawnRun>> lines;
    for (const DrawnRun& run : runs) {
        if (!area.isNull() && !area.contains(QPointF(run.box.left() + 0.5, run.baseline - 0.5)))
            continue;
        lines[std::lround(run.baseline)].append(run);
    }
    QStringList out;
    for (auto& [baseline, line] : lines) {
        std::stable_sort(line.begin(), line.end(),
                         [](const DrawnRun& a, const DrawnRun& b) { return a.box.left() < b.box.left(); });
        QString text;
        for (const DrawnRun& run : line) {
            QString shown = run.text;
            if (run.rightToLeft)
                std::reverse(shown.begin(), shown.end());
            text += shown;
        }
        text.removeIf(DrawnTextDetail::IsDirectionMark);
        out.append(text);
    }
    return out;
}

// The one line a widget such as a label shows, as a reader sees it.
inline QString VisualText(QWidget* widget)
{
    return VisualLines(DrawnRuns(widget)).join(u'\n');
}

inline bool IsRightToLeftLetter(QChar c) { return c.direction() == QChar::DirR || c.direction() == QChar::DirAL; }

inline bool HoldsRightToLeftLetter(const QString& text)
{
    return std::any_of(text.begin(), text.end(), IsRightToLeftLetter);
}

// Where a symbol written right to left stands in a text as shown: before the
// number's first digit, after its last, or anything else.
enum class SymbolSide { Before, After, Elsewhere };

inline SymbolSide SideOfSymbol(const QString& shown)
{
    const auto firstDigit = std::find_if(shown.begin(), shown.end(), [](QChar c) { return c.isDigit(); });
    const auto lastDigit = std::find_if(shown.rbegin(), shown.rend(), [](QChar c) { return c.isDigit(); });
    const auto firstLetter = std::find_if(shown.begin(), shown.end(), IsRightToLeftLetter);
    const auto lastLetter = std::find_if(shown.rbegin(), shown.rend(), IsRightToLeftLetter);
    if (firstDigit == shown.end() || firstLetter == shown.end())
        return SymbolSide::Elsewhere;
    if (lastLetter.base() <= firstDigit)
        return SymbolSide::Before;
    if (firstLetter >= lastDigit.base())
        return SymbolSide::After;
    return SymbolSide::Elsewhere;
}

inline std::string Name(SymbolSide side)
{
    return side == SymbolSide::Before ? "before" : side == SymbolSide::After ? "after" : "elsewhere";
}
