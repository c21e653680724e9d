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

// A font of P points is P * 96 / 72 page units; 0 or less is drawn at one unit.
int pixelsOfPoints(int points) {
    if (points <= 0) return 1;
    return std::max(1, qRound(points * 96.0 / 72.0));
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
// aligned by align (0 left, 1 centre, 2 right); cut at the box when clip.
void drawAligned(QPainter* canvas, const QRect& box, const QString& text, int align, bool clip) {
    QFontMetrics fm = canvas->fontMetrics();
    if (clip) {
        canvas->save();
        canvas->setClipRect(box, Qt::IntersectClip);
    }
    int y = box.top();
    const int width = box.right() - box.left();
    for (const QString& line : textLines(text)) {
        int x = box.left();
        if (align == 1) x = box.left() + (width - fm.horizontalAdvance(line)) / 2;
        else if (align == 2) x = box.left() + width - fm.horizontalAdvance(line);
        if (!line.isEmpty()) canvas->drawText(QPoint(x, y + fm.ascent()), line);
        y += fm.height();
    }
    if (clip) canvas->restore();
}

// Box right/bottom edges as the entries give them (exclusive), in a QRect.
QRect boxOf(int left, int top, int right, int bottom) { return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)); }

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

QStringList memoLinesOf(QWidget* control) {
    if (auto* memo = qobject_cast<forms::MemoEdit*>(control)) return memo->shownLines();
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

// The preview background, read once per file version: every tree click draws
// over it. Kept as a screen picture, so showing it copies nothing.
QPixmap previewBackground(const std::string& path) {
    static std::string cachedPath;
    static QDateTime cachedTime;
    static qint64 cachedSize = -1;
    static QPixmap cached;
    QFileInfo info(QString::fromStdString(path));
    if (!info.isFile()) return QPixmap();
    if (path != cachedPath || info.lastModified() != cachedTime || info.size() != cachedSize || cached.isNull()) {
        QImage image(info.filePath());
        if (!image.isNull() && image.format() != QImage::Format_RGB32)
            image = image.convertToFormat(QImage::Format_RGB32);
        cached = QPixmap::fromImage(std::move(image));
        cachedPath = path;
        cachedTime = info.lastModified();
        cachedSize = info.size();
    }
    return cached;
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
void loadBackground(TFGlowna* main) {
    const QPixmap bg = previewBackground(render::strPreviewBackgroundPath(main));
    if (bg.isNull()) return;
    for (QLabel* label : {main->Image1, main->Image2}) {
        if (!label) continue;
        QPixmap pm = takeImage(label);
        if (pm.cacheKey() == bg.cacheKey() || pm.size() != bg.size()) {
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
    int left = entry->x1, top = entry->y1, right = entry->x2, bottom = entry->y2;
    if (!text.empty()) {
        installFaceSubstitutes();
        vFunSetFieldFontStyle(entry, canvas);
        QFont font = canvas->font();
        font.setPixelSize(pixelsOfPoints(entry->font_size));
        font.setFamily(wide(*this, entry->font_name));
        canvas->setFont(font);
        // The text cell ends a quarter of the point size above y2, whatever y1 says.
        top = bottom - canvas->fontMetrics().height() - std::max(0, entry->font_size) / 4;
        if (entry->font_align == 3) {
            vFunDrawJustifiedText(canvas, left, top, right, bottom, text);
        } else {
            const int align = (entry->font_align == 0 || entry->font_align == 2) ? entry->font_align : 1;
            drawAligned(canvas, boxOf(left, top, right, bottom), wide(*this, text), align, options.wordWrap);
        }
    } else if (options.strikeEmpty) {
        const int y = bottom - (options.withoutDots ? 15 : 10);
        QPen pen = canvas->pen();
        pen.setStyle(Qt::SolidLine);
        canvas->setPen(pen);
        // The end point itself is not set.
        if (right != left) canvas->drawLine(QPoint(left, y), QPoint(right > left ? right - 1 : right + 1, y));
    }
    if (bCalibrationMode) render::vFunMarkTextField(*this, canvas, page, fieldName, left, top, right, bottom);
}

void classFunction::vFunDrawJustifiedText(std::string text, structCalibData* entry, QPainter* canvas) {
    if (!entry || !canvas) return;
    const int top = entry->y2 - canvas->fontMetrics().height() - std::max(0, entry->font_size) / 4;
    vFunDrawJustifiedText(canvas, entry->x1, top, entry->x2, entry->y2, text);
}

void classFunction::vFunDrawJustifiedText(QPainter* canvas, int left, int top, int right, int bottom,
                                          std::string text) {
    if (!canvas) return;
    const long spaces = std::count(text.begin(), text.end(), ' ');
    if (spaces < 5) {
        drawAligned(canvas, boxOf(left, top, right, bottom), wide(*this, text), 0, false);
        return;
    }
    QFontMetrics fm = canvas->fontMetrics();
    auto width = [&](const std::string& s) { return fm.horizontalAdvance(wide(*this, s)); };
    std::string solid;
    for (char c : text)
        if (c != ' ') solid += c;
    const int gap = ((right - left) - width(solid)) / int(spaces);
    const int baseline = top + fm.ascent();
    int x = left;
    std::string rest = text;
    for (long i = 0; i < spaces; ++i) {
        const std::size_t at = rest.find(' ');
        const std::string word = rest.substr(0, at);
        rest.erase(0, at + 1);
        if (!word.empty()) canvas->drawText(QPoint(x, baseline), wide(*this, word));
        x += width(word);
        // Each gap begins with a drawn space, so underline and strike-out reach into it.
        canvas->drawText(QPoint(x, baseline), QStringLiteral(" "));
        x += gap;
    }
    if (!rest.empty()) canvas->drawText(QPoint(right - width(rest), baseline), wide(*this, rest));
}

// --- dotted lines and frames -----------------------------------------------------------------

void classFunction::vFunDrawDotLine(structCalibData* entry, QPainter* canvas, int page, std::string name) {
    if (!entry || !canvas) return;
    if (bCalibrationMode) render::vFunMarkDotLine(*this, canvas, page, name, entry->x1, entry->x2, entry->y2);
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
    const int baseline = entry->y2 - 14 + canvas->fontMetrics().ascent();
    for (int x = entry->x1; x < entry->x2; x += 6) canvas->drawText(QPoint(x, baseline), QStringLiteral("."));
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
    bool marked = bCalibrationMode &&
                  render::bFunMarkFrame(*this, canvas, entry->name, entry->x1, entry->y1, entry->x2, entry->y2);
    if (!marked) {
        canvas->save();
        canvas->setBrush(Qt::NoBrush);
        canvas->drawRect(boxOf(entry->x1, entry->y1, entry->x2, entry->y2));
        canvas->restore();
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
    loadBackground(mainForm);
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
    std::string lastMemo;
    int memoLine = 0;
    // Lines of each memo, laid out once per drawing.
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
            const std::string memoName = entry->name.size() >= 2 ? entry->name.substr(0, entry->name.size() - 2)
                                                                 : std::string();
            QWidget* control = memoName.empty() ? nullptr : findControl(certForm, memoName);
            if (!control) break;
            if (memoName != lastMemo) {
                memoLine = 0;
                lastMemo = memoName;
            } else {
                ++memoLine;
            }
            auto known = memoLines.find(control);
            if (known == memoLines.end()) known = memoLines.emplace(control, memoLinesOf(control)).first;
            const QStringList& lines = known->second;
            std::string text;
            if (memoLine < lines.size()) text = f.strFunWideToAnsi(lines[memoLine].toStdWString());
            f.vFunDrawFieldText(text, entry, canvas, k.page, memoName);
            break;
        }
        case EntryKind::None:
            break;
        }
    }

    if (!bPrintMode) {
        loadBackground(mainForm);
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
