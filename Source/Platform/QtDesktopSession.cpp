/*
 * Shows Qt's modal file and print dialogs and hands URLs and folders to the Linux layer; nothing
 * is kept between calls. Printing runs from the dialog through loading the image and page set-up
 * to painting, and leaves early with a result of its own kind for no printer, a cancelled dialog
 * or a failure.
 */
#include "Platform/QtDesktopSession.h"

#include "Platform/LinuxSpecifications.h"
#include "Platform/Logger.h"

#include <QFileDialog>
#include <QImage>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

#include <algorithm>
#include <cmath>

namespace platform
{
PrintRectangle fitImageOnPage(double pageWidth, double pageHeight, int imageWidth, int imageHeight)
{
    PrintRectangle rectangle;
    // The negated comparisons also turn away NaN, which a test for <= 0.0 would let through.
    if (!(pageWidth > 0.0) || !(pageHeight > 0.0) || imageWidth <= 0 || imageHeight <= 0)
        return rectangle;
    // The page margins are already outside the printable area: the image is
    // only scaled, by one factor for both sides.
    const double scale = std::min(pageWidth / imageWidth, pageHeight / imageHeight);
    // The smaller factor wins: a 1400 x 1000 image on a 7000 x 10000 page has factors 5 and 10 and
    // becomes 7000 x 5000. Rounding down keeps the result inside the page.
    rectangle.width = static_cast<int>(std::floor(imageWidth * scale));
    rectangle.height = static_cast<int>(std::floor(imageHeight * scale));
    return rectangle;
}

std::string QtDesktopSession::chooseOpenFile(const std::string& folder, const std::string& filter)
{
    // A cancelled dialog gives a null QString, which converts to an empty std::string.
    return QFileDialog::getOpenFileName(nullptr, QString(), QString::fromStdString(folder),
                                        QString::fromStdString(filter))
        .toStdString();
}

std::string QtDesktopSession::chooseSaveFile(const std::string& startName, const std::string& filter)
{
    return QFileDialog::getSaveFileName(nullptr, QString(), QString::fromStdString(startName),
                                        QString::fromStdString(filter))
        .toStdString();
}

std::string QtDesktopSession::chooseDirectory(const std::string& folder)
{
    return QFileDialog::getExistingDirectory(nullptr, QString(), QString::fromStdString(folder),
                                             QFileDialog::ShowDirsOnly)
        .toStdString();
}

bool QtDesktopSession::openUrl(const std::string& url)
{
    // Without a Linux layer object the answer is false, the same as for a failed opening.
    LinuxSpecifications* specifics = LinuxSpecifications::instance();
    return specifics && specifics->openURL(url);
}

void QtDesktopSession::revealFiles(const std::string& folder, const std::vector<std::string>& files)
{
    if (LinuxSpecifications* specifics = LinuxSpecifications::instance())
        specifics->revealFiles(folder, files);
}

DesktopSession::PrintResult QtDesktopSession::printImage(const std::string& imagePath)
{
    QPrinter printer(QPrinter::ScreenResolution);
    if (QPrinterInfo::availablePrinters().isEmpty())
        return ePrintNoPrinter;
    QPrintDialog dialog(&printer);
    if (dialog.exec() != QDialog::Accepted)
        return ePrintCancelled;

    // Loaded only after the dialog is accepted, so cancelling never reads the file.
    const QImage image(QString::fromStdString(imagePath));
    if (image.isNull())
    {
        Logger::log(Logger::instance(), eLogLevelError, __FILE__, __LINE__, "Can't load image \"%s\"",
                    imagePath.c_str());
        return ePrintFailed;
    }
    // Set after the dialog, so these values replace the ones chosen there, and before painting
    // begins, because the page rectangle in device pixels depends on them. A4 less 10 mm on each
    // side is 190 mm wide, about 5386 pixels at 720 per inch.
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageMargins(QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
    printer.setResolution(720);

    // Declared after the printer so that it is destroyed first; a painter must not outlive its
    // device.
    QPainter painter;
    if (!painter.begin(&printer))
        return ePrintFailed;
    const QRectF page = printer.pageRect(QPrinter::DevicePixel);
    const PrintRectangle target = fitImageOnPage(page.width(), page.height(), image.width(), image.height());
    painter.drawImage(QRect(target.left, target.top, target.width, target.height), image);
    return painter.end() ? ePrinted : ePrintFailed;
}
} // namespace platform
