#include "render/Renderer.h"

#include <QCheckBox>
#include <QDialog>
#include <QDateTime>
#include <QFileInfo>
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPicture>
#include <QPixmap>
#include <QTabWidget>

#include <algorithm>
#include <map>
#include <sstream>

#include "app/GlownaUnit.h"
#include "forms/TableForm.h"
#include "platform/core/Dialogs.h"
#include "render/BlankImage.h"
#include "render/CalibMark.h"
#include "render/Drukowanie.h"
#include "render/PagePaint.h"
#include "storage/FileSys.h"
#include "storage/TextCodec.h"

namespace {

// The three option boxes of the main window, read at every field.
struct FieldOptions {
    bool wordWrap = false;      // "Ogranicz pola tekstowe"
    bool strikeEmpty = false;   // "Wykreskuj puste pola"
    bool withoutDots = false;   // "Wydruk bez kropek"
};

FieldOptions currentOptions() {
    FieldOptions o;
    if (!FGlowna) return o;
    if (FGlowna->cbWordWrap) o.wordWrap = FGlowna->cbWordWrap->isChecked();
    if (FGlowna->cbStrikeEmptyFields) o.strikeEmpty = FGlowna->cbStrikeEmptyFields->isChecked();
    if (FGlowna->cbPrintWithoutDots) o.withoutDots = FGlowna->cbPrintWithoutDots->isChecked();
    return o;
}

// Page-unit coordinates are worked out in 64 bits: a calibration file may hold
// any int, and the sum or difference of two of them must not wrap.
using Unit = long long;

// What is handed to the painter (and to the calibration mark) is clamped this
// far beyond the page: nothing on the page changes, and the callers' own sums
// of two such values still fit an int.
constexpr Unit kFar = Unit(1) << 20;
int onCanvas(Unit v) { return int(std::clamp(v, -kFar, kFar)); }

// The largest font drawn: one as tall as the page.
constexpr int kMaxPoints = render::kPageHeight * 72 / 96;

// A font of P points is P * 96 / 72 page units; 0 or less is drawn at one unit.
int pixelsOfPoints(int points) {
    if (points <= 0) return 1;
    return std::max(1, qRound(std::min(points, kMaxPoints) * 96.0 / 72.0));
}

// The faces the calibration names resolve to their metric twins, also where
// fontconfig has no alias for them.
void installFaceSubstitutes() {
    static bool done = false;
    if (done) return;
    done = true;
    QFont::insertSubstitution(QStringLiteral("Arial"), QStringLiteral("Liberation Sans"));
    QFont::insertSubstitution(QStringLiteral("Times New Roman"), QStringLiteral("Liberation Serif"));
    QFont::insertSubstitution(QStringLiteral("Courier New"), QStringLiteral("Liberation Mono"));
}

// Lines of a text as the system's text drawing breaks them (CR LF, CR or LF).
QStringList textLines(const QString& text) {
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return t.split(QLatin1Char('\n'));
}

// Draws the text's lines from the box's top down, one cell height apart,
// aligned by align (0 left, 1 centre, 2 right) in the cell left <= x < right;
// cut at the box when clip. Lines off the page are not drawn, and the lines
// below it not even measured.
void drawAligned(QPainter* canvas, Unit left, Unit top, Unit right, Unit bottom, const QString& text, int align,
                 bool clip) {
    const QFontMetrics fm = canvas->fontMetrics();
    // Fractional advances: an edge placed at x2 ends at x2 on any device.
    const QFontMetricsF fmf(canvas->font(), canvas->device());
    if (clip) {
        if (right <= left || bottom <= top) return;
        canvas->save();
        canvas->setClipRect(QRect(QPoint(onCanvas(left), onCanvas(top)), QPoint(onCanvas(right) - 1, onCanvas(bottom) - 1)),
                            Qt::IntersectClip);
    }
    Unit y = top;
    for (const QString& line : textLines(text)) {
        if (y >= render::kPageHeight) break;
        if (y + fm.height() > 0 && !line.isEmpty()) {
            const qreal advance = fmf.horizontalAdvance(line);
            qreal x = qreal(left);
            if (align == 1) x = qreal(left) + (qreal(right - left) - advance) / 2;
            else if (align == 2) x = qreal(right) - advance;
            // A glyph's overhang stays within a cell height of its advance.
            if (x < render::kPageWidth + fm.height() && x + advance + fm.height() > 0)
                canvas->drawText(QPointF(x, qreal(y + fm.ascent())), line);
        }
        y += fm.height();
    }
    if (clip) canvas->restore();
}

// Fills the cells left <= x < right, top <= y < bottom in the pen's colour,
// as much of them as lies on the page.
void fillCells(QPainter* canvas, Unit left, Unit top, Unit right, Unit bottom) {
    left = std::max<Unit>(left, -1), top = std::max<Unit>(top, -1);
    right = std::min<Unit>(right, render::kPageWidth + 1), bottom = std::min<Unit>(bottom, render::kPageHeight + 1);
    if (right <= left || bottom <= top) return;
    canvas->fillRect(QRect(int(left), int(top), int(right - left), int(bottom - top)), canvas->pen().brush());
}

QString wide(classFunction& f, const std::string& text) { return QString::fromStdWString(f.wstrFunAnsiToWide(text)); }

// A control of a certificate form by name, regardless of letter case.
QWidget* findControl(QDialog* form, const std::string& name) {
    if (!form) return nullptr;
    if (auto* table = qobject_cast<forms::TableForm*>(form)) return table->findComponent(name);
    const QString wanted = QString::fromLatin1(name.c_str());
    for (QWidget* w : form->findChildren<QWidget*>())
        if (w->objectName().compare(wanted, Qt::CaseInsensitive) == 0) return w;
    return nullptr;
}

// The first `count` lines of a memo as the blank prints them.
QStringList memoLinesOf(QWidget* control, int count) {
    if (auto* memo = qobject_cast<forms::MemoEdit*>(control)) return memo->shownLines(count);
    if (auto* plain = qobject_cast<QPlainTextEdit*>(control)) return textLines(plain->toPlainText());
    return {};
}

bool contains(const std::string& name, const char* part) { return name.find(part) != std::string::npos; }

enum class EntryKind { Frame, Text, DotLine, MemoLine, None };

struct KindOf {
    EntryKind kind;
    int page;
};

// The first test the name passes decides; the order matters (a frame is on page 2 whatever else its name says).
KindOf kindOf(const std::string& name) {
    static const struct {
        const char* part;
        EntryKind kind;
        int page;
    } tests[] = {{"GRAFIKA: RAMKA", EntryKind::Frame, 2},
                 {"_STR1_DATA_LABEL", EntryKind::Text, 1},
                 {"_STR2_DATA_LABEL", EntryKind::Text, 2},
                 {"_STR1_DATA_EDIT", EntryKind::Text, 1},
                 {"_STR2_DATA_EDIT", EntryKind::Text, 2},
                 {"_STR1_DATA_COMBOBOX", EntryKind::Text, 1},
                 {"_STR2_DATA_COMBOBOX", EntryKind::Text, 2},
                 {"_STR1_LINIA_Z_KROPEK", EntryKind::DotLine, 1},
                 {"_STR2_LINIA_Z_KROPEK", EntryKind::DotLine, 2},
                 {"STR1_DATA_MEMO", EntryKind::MemoLine, 1},
                 {"STR2_DATA_MEMO", EntryKind::MemoLine, 2}};
    for (const auto& t : tests)
        if (contains(name, t.part)) return {t.kind, t.page};
    return {EntryKind::None, 0};
}

void closeCanvas(QPainter*& canvas) {
    if (!canvas) return;
    canvas->end();
    delete canvas;
    canvas = nullptr;
}

// The preview background, read once per file version. The blank is shown as
// it was read (8-bit for the shipped one), so start-up expands nothing; the
// 32-bit copy that drawing over it needs is made on the first drawing.
struct Blank {
    std::string path;
    QDateTime time;
    qint64 size = -1;
    QPixmap shown, drawable;
};

QPixmap previewBackground(const std::string& path, bool forDrawing) {
    static Blank cached;
    QFileInfo info(QString::fromStdString(path));
    if (!info.isFile()) return QPixmap();
    if (path != cached.path || info.lastModified() != cached.time || info.size() != cached.size ||
        cached.shown.isNull()) {
        QImage image = render::loadBlank(info.filePath());
        // Shown opaque, as it is drawn.
        if (image.hasAlphaChannel()) image = image.convertToFormat(QImage::Format_RGB32);
        cached.shown = QPixmap::fromImage(std::move(image), Qt::NoFormatConversion);
        cached.drawable = QPixmap();
        cached.path = path;
        cached.time = info.lastModified();
        cached.size = info.size();
    }
    if (!forDrawing) return cached.shown;
    if (cached.drawable.isNull())
        cached.drawable = cached.shown.depth() == 32 && !cached.shown.hasAlphaChannel()
                              ? cached.shown
                              : QPixmap::fromImage(cached.shown.toImage().convertToFormat(QImage::Format_RGB32));
    return cached.drawable;
}

void setImage(QLabel* label, const QPixmap& pixmap) {
    if (!label) return;
    label->setPixmap(pixmap);
    label->resize(pixmap.size());
}

// The image's picture, taken out of the label so that drawing on it changes
// it in place instead of copying the whole sheet first.
QPixmap takeImage(QLabel* label) {
    QPixmap pm = label->pixmap();
    label->setPixmap(QPixmap());
    return pm;
}

// Loads the background into both preview images when the file is there.
void loadBackground(TFGlowna* main, bool forDrawing) {
    const QPixmap bg = previewBackground(render::strPreviewBackgroundPath(main), forDrawing);
    if (bg.isNull()) return;
    for (QLabel* label : {main->Image1, main->Image2}) {
        if (!label) continue;
        QPixmap pm = takeImage(label);
        // An 8-bit picture would be expanded before the copy; the new one is shared instead.
        if (pm.cacheKey() == bg.cacheKey() || pm.size() != bg.size() || pm.depth() != 32) {
            // The bare background is shown as it is, shared; the page drawn over
            // it later makes the image's own copy.
            setImage(label, bg);
            continue;
        }
        {
            // The image's own picture: the background copied into it in place.
            QPainter p(&pm);
            p.setCompositionMode(QPainter::CompositionMode_Source);
            p.drawPixmap(0, 0, bg);
        }
        setImage(label, pm);
    }
}

}  // namespace

// --- page pictures ----------------------------------------------------------------------------

void classFunction::vFunCreatePageMetafiles() {
    installFaceSubstitutes();
    if (!pMetafilePage1) pMetafilePage1 = new QPicture;
    if (!pMetafilePage2) pMetafilePage2 = new QPicture;
}

void classFunction::vFunPreparePageCanvases() {
    vFunCreatePageMetafiles();
    struct {
        QPicture* picture;
        QPainter** canvas;
    } pages[] = {{pMetafilePage1, &pMetafileCanvasPage1}, {pMetafilePage2, &pMetafileCanvasPage2}};
    for (auto& p : pages) {
        closeCanvas(*p.canvas);
        // Recording anew replaces what the picture held.
        *p.picture = QPicture();
        p.picture->setBoundingRect(QRect(0, 0, render::kPageWidth, render::kPageHeight));
        QPainter* canvas = new QPainter(p.picture);
        canvas->setBrush(Qt::NoBrush);
        canvas->setPen(QPen(Qt::black, 1));
        canvas->setRenderHint(QPainter::TextAntialiasing);
        *p.canvas = canvas;
    }
}

void classFunction::vFunClosePageCanvases() {
    closeCanvas(pMetafileCanvasPage1);
    closeCanvas(pMetafileCanvasPage2);
    // An empty recording leaves the picture without its page size.
    for (QPicture* p : {pMetafilePage1, pMetafilePage2})
        if (p) p->setBoundingRect(QRect(0, 0, render::kPageWidth, render::kPageHeight));
}

void classFunction::vFunShowPageMetafiles() {
    vFunClosePageCanvases();
    if (!FGlowna) return;
    struct {
        QLabel* image;
        QPicture* page;
    } shown[] = {{FGlowna->Image1, pMetafilePage1}, {FGlowna->Image2, pMetafilePage2}};
    const QRectF target(render::kPreviewLeft, render::kPreviewTop, render::kPreviewRight - render::kPreviewLeft,
                        render::kPreviewBottom - render::kPreviewTop);
    for (auto& s : shown) {
        if (!s.image || !s.page) continue;
        if (s.image->pixmap().isNull()) continue;  // nothing to draw on: the page is cut to the empty picture
        QPixmap pm = takeImage(s.image);
        {
            QPainter p(&pm);
            p.setRenderHint(QPainter::Antialiasing);
            p.setRenderHint(QPainter::TextAntialiasing);
            render::vFunPaintPage(p, *s.page, target);
        }
        setImage(s.image, pm);
    }
}

// --- field text -------------------------------------------------------------------------------

void classFunction::vFunSetFieldFontStyle(structCalibData* entry, QPainter* canvas) {
    if (!entry || !canvas) return;
    QFont font = canvas->font();
    font.setBold(entry->font_style_bold != 0);
    font.setItalic(entry->font_style_italic != 0);
    font.setUnderline(entry->font_style_underline != 0);
    font.setStrikeOut(entry->font_style_strike != 0);
    canvas->setFont(font);
}

void classFunction::vFunDrawFieldText(std::string text, structCalibData* entry, QPainter* canvas, int page,
                                      std::string fieldName) {
    if (!entry || !canvas) return;
    const FieldOptions options = currentOptions();
    const Unit left = entry->x1, right = entry->x2, bottom = entry->y2;
    Unit top = entry->y1;
    if (!text.empty()) {
        installFaceSubstitutes();
        vFunSetFieldFontStyle(entry, canvas);
        QFont font = canvas->font();
        const int points = std::clamp(entry->font_size, 0, kMaxPoints);
        font.setPixelSize(pixelsOfPoints(points));
        font.setFamily(wide(*this, entry->font_name));
        canvas->setFont(font);
        // The text cell ends a quarter of the point size above y2, whatever y1 says.
        top = bottom - canvas->fontMetrics().height() - points / 4;
        if (entry->font_align == 3) {
            vFunDrawJustifiedText(canvas, left, top, right, bottom, text);
        } else {
            const int align = (entry->font_align == 0 || entry->font_align == 2) ? entry->font_align : 1;
            drawAligned(canvas, left, top, right, bottom, wide(*this, text), align, options.wordWrap);
        }
    } else if (options.strikeEmpty) {
        const Unit y = bottom - (options.withoutDots ? 15 : 10);
        QPen pen = canvas->pen();
        pen.setStyle(Qt::SolidLine);
        canvas->setPen(pen);
        // The end point itself is not set.
        if (right != left && y >= -1 && y <= render::kPageHeight)
            canvas->drawLine(QPoint(onCanvas(left), int(y)), QPoint(onCanvas(right > left ? right - 1 : right + 1), int(y)));
    }
    if (bCalibrationMode)
        render::vFunMarkTextField(*this, canvas, page, fieldName, onCanvas(left), onCanvas(top), onCanvas(right),
                                  onCanvas(bottom));
}

void classFunction::vFunDrawJustifiedText(QPainter* canvas, long long left, long long top, long long right,
                                          long long bottom, std::string text) {
    if (!canvas) return;
    const long spaces = std::count(text.begin(), text.end(), ' ');
    if (spaces < 5) {
        drawAligned(canvas, left, top, right, bottom, wide(*this, text), 0, false);
        return;
    }
    QFontMetrics fm = canvas->fontMetrics();
    // Nothing of a line above or below the page shows.
    if (top >= render::kPageHeight || top + fm.height() <= 0) return;
    auto width = [&](const std::string& s) { return fm.horizontalAdvance(wide(*this, s)); };
    // Only what falls across the page is drawn.
    auto draw = [&](Unit x, int w, const QString& s) {
        if (x < render::kPageWidth + fm.height() && x + w + fm.height() > 0)
            canvas->drawText(QPoint(int(x), int(top) + fm.ascent()), s);
    };
    std::string solid;
    for (char c : text)
        if (c != ' ') solid += c;
    const Unit gap = ((right - left) - width(solid)) / spaces;
    Unit x = left;
    std::string rest = text;
    for (long i = 0; i < spaces; ++i) {
        const std::size_t at = rest.find(' ');
        const std::string word = rest.substr(0, at);
        rest.erase(0, at + 1);
        const int w = width(word);
        if (!word.empty()) draw(x, w, wide(*this, word));
        x += w;
        // Each gap begins with a drawn space, so underline and strike-out reach into it.
        draw(x, fm.horizontalAdvance(QLatin1Char(' ')), QStringLiteral(" "));
        x += gap;
    }
    if (!rest.empty()) draw(right - width(rest), width(rest), wide(*this, rest));
}

// --- dotted lines and frames -----------------------------------------------------------------

void classFunction::vFunDrawDotLine(structCalibData* entry, QPainter* canvas, int page, std::string name) {
    if (!entry || !canvas) return;
    if (bCalibrationMode)
        render::vFunMarkDotLine(*this, canvas, page, name, onCanvas(entry->x1), onCanvas(entry->x2),
                                onCanvas(entry->y2));
    QFont font = canvas->font();
    font.setBold(false);
    font.setItalic(false);
    font.setUnderline(false);
    font.setStrikeOut(false);
    const int pixelSize = font.pixelSize();
    const qreal pointSize = font.pointSizeF();
    // The dots keep the face the page's last text field left.
    font.setPixelSize(pixelsOfPoints(14));
    canvas->setFont(font);
    const QFontMetrics fm = canvas->fontMetrics();
    const Unit top = Unit(entry->y2) - 14;
    // Dots every 6 units from x1, drawn only where they fall on the page: the
    // first is the first that can reach it.
    if (top < render::kPageHeight && top + fm.height() > 0) {
        const Unit reach = -Unit(fm.horizontalAdvance(QLatin1Char('.'))) - 6;
        Unit x = entry->x1;
        if (x < reach) x += (reach - x) / 6 * 6;
        for (; x < entry->x2 && x < render::kPageWidth; x += 6)
            canvas->drawText(QPoint(int(x), int(top) + fm.ascent()), QStringLiteral("."));
    }
    if (pixelSize > 0) font.setPixelSize(pixelSize);
    else if (pointSize > 0) font.setPointSizeF(pointSize);
    canvas->setFont(font);
}

void classFunction::vFunDrawFieldFrame(QPainter* canvas, structCalibData* entry) {
    if (!entry || !canvas) return;
    QPen pen = canvas->pen();
    const qreal width = pen.widthF();
    pen.setWidth(1);
    canvas->setPen(pen);
    bool marked = bCalibrationMode && render::bFunMarkFrame(*this, canvas, entry->name, onCanvas(entry->x1),
                                                            onCanvas(entry->y1), onCanvas(entry->x2), onCanvas(entry->y2));
    if (!marked) {
        // One-unit strokes on the cells x1, x2 - 1, y1 and y2 - 1, filled so that
        // they cover exactly those cells on any device (a stroked outline would
        // straddle its edges by half a unit when scaled onto paper).
        const Unit left = std::min(entry->x1, entry->x2), right = std::max(entry->x1, entry->x2);
        const Unit top = std::min(entry->y1, entry->y2), bottom = std::max(entry->y1, entry->y2);
        const Unit lastX = std::max(left, right - 1), lastY = std::max(top, bottom - 1);
        fillCells(canvas, left, top, left + 1, lastY + 1);
        fillCells(canvas, lastX, top, lastX + 1, lastY + 1);
        fillCells(canvas, left, top, lastX + 1, top + 1);
        fillCells(canvas, left, lastY, lastX + 1, lastY + 1);
    }
    pen = canvas->pen();
    pen.setWidthF(width);
    canvas->setPen(pen);
}

// --- the renderer -------------------------------------------------------------------------------

namespace render {

std::string strPreviewBackgroundPath(TFGlowna* mainForm) {
    std::string dir = mainForm->objFunction.strFunGetMainDirPath();
    return dir.empty() ? std::string() : dir + "/grafika/wel1_prw.bmp";
}

void vFunShowPlainSheet(TFGlowna* mainForm) {
    if (!mainForm) return;
    loadBackground(mainForm, false);
}

}  // namespace render

bool vFunDrawCertificate(TFGlowna* mainForm, QDialog* certForm, bool bPrintMode, int iCertType, int iPageCount) {
    if (!mainForm) return false;
    classFunction& f = mainForm->objFunction;
    f.vFunPreparePageCanvases();
    vFunClearList(&mainForm->listCalibData);
    if (iCertType < 0 || iCertType > 8) {
        f.vFunClosePageCanvases();
        platform::dialogs().message(L"Niepoprawny typ \u015bwiadectwa", L"B\u0142\u0105d", platform::Icon::Warning,
                                    platform::Buttons::Ok);
        return false;
    }
    const std::string path = f.strFunGetCalibFilePath(false);
    if (!f.bFunCalibLoadData(path, "Wel" + std::to_string(iCertType + 1), &mainForm->listCalibData)) {
        f.vFunClosePageCanvases();
        std::ostringstream msg;
        msg << textcodec::ansi("Błąd podczas próby wczytania danych kalibracji.\n\n") << f.ossError.str();
        platform::showError(f.wstrFunStreamToWide(msg));
        return false;
    }
    mainForm->bPrintMode = bPrintMode;
    if (FDrukuj) FDrukuj->iPageCount = iPageCount;

    QPainter* canvases[2] = {f.pMetafileCanvasPage1, f.pMetafileCanvasPage2};
    // A run of entries of one memo prints its lines from the first. The lines
    // are laid out once per drawing, as far as the longest run reaches.
    struct MemoLine {
        QWidget* control;
        int line;
    };
    std::map<const structCalibData*, MemoLine> memoLineOf;
    std::map<QWidget*, int> memoReach;
    std::string lastMemo;
    int memoLine = 0;
    for (const auto& item : mainForm->listCalibData) {
        if (!item || kindOf(item->name).kind != EntryKind::MemoLine) continue;
        const std::string memoName = item->name.size() >= 2 ? item->name.substr(0, item->name.size() - 2) : std::string();
        QWidget* control = memoName.empty() ? nullptr : findControl(certForm, memoName);
        if (!control) continue;
        memoLine = memoName == lastMemo ? memoLine + 1 : 0;
        lastMemo = memoName;
        memoLineOf[item.get()] = {control, memoLine};
        memoReach[control] = std::max(memoReach[control], memoLine + 1);
    }
    std::map<QWidget*, QStringList> memoLines;
    for (const auto& item : mainForm->listCalibData) {
        structCalibData* entry = item.get();
        if (!entry) continue;
        const KindOf k = kindOf(entry->name);
        QPainter* canvas = k.page == 2 ? canvases[1] : canvases[0];
        switch (k.kind) {
        case EntryKind::Frame:
            f.vFunDrawFieldFrame(canvases[1], entry);
            break;
        case EntryKind::Text: {
            QWidget* control = findControl(certForm, entry->name);
            if (!control) break;
            std::string text = f.strFunWideToAnsi(forms::TableForm::controlText(control).toStdWString());
            f.vFunDrawFieldText(text, entry, canvas, k.page, entry->name);
            break;
        }
        case EntryKind::DotLine:
            f.vFunDrawDotLine(entry, canvas, k.page, entry->name);
            break;
        case EntryKind::MemoLine: {
            const auto memo = memoLineOf.find(entry);
            if (memo == memoLineOf.end()) break;
            QWidget* control = memo->second.control;
            auto known = memoLines.find(control);
            if (known == memoLines.end())
                known = memoLines.emplace(control, memoLinesOf(control, memoReach[control])).first;
            const QStringList& lines = known->second;
            std::string text;
            if (memo->second.line < lines.size()) text = f.strFunWideToAnsi(lines[memo->second.line].toStdWString());
            const std::string& name = entry->name;
            f.vFunDrawFieldText(text, entry, canvas, k.page, name.substr(0, name.size() - 2));
            break;
        }
        case EntryKind::None:
            break;
        }
    }

    if (!bPrintMode) {
        loadBackground(mainForm, true);
        f.vFunShowPageMetafiles();
    } else {
        f.vFunClosePageCanvases();
    }
    if (mainForm->PageControl && mainForm->TabSheet2) {
        const int index = mainForm->PageControl->indexOf(mainForm->TabSheet2);
        if (index >= 0) mainForm->PageControl->setTabVisible(index, iPageCount != 1);
    }
    return true;
}
