#include "GUI_QML/Gallery/GalleryWebViewCustomSchemeHandler.h"

#include "GUI_QML/Gallery/GalleryWebViewListener.h"

#include <QDesktopServices>

#include <map>

namespace qml
{
namespace
{
// Scheme to listener. Built before main, so that a registration from any
// static or early object finds it; it never owns a listener.
std::map<QString, GalleryWebViewListener*> gSchemes;
// Created by the first registration, never destroyed: Qt keeps a pointer to
// it for every installed scheme.
GalleryWebViewCustomSchemeHandler* gHandler = nullptr;
} // namespace

void GalleryWebViewCustomSchemeHandler::registerScheme(const QString& scheme, GalleryWebViewListener* listener)
{
    gSchemes[scheme] = listener;
    if (!gHandler)
        gHandler = new GalleryWebViewCustomSchemeHandler();
    QDesktopServices::setUrlHandler(scheme, gHandler, "onCustomSchemeEvent");
}

void GalleryWebViewCustomSchemeHandler::unregisterScheme(const QString& scheme)
{
    QDesktopServices::unsetUrlHandler(scheme);
    gSchemes.erase(scheme);
}

bool GalleryWebViewCustomSchemeHandler::isSchemeRegistered(const QString& scheme)
{
    return gSchemes.count(scheme) != 0;
}

GalleryWebViewCustomSchemeHandler* GalleryWebViewCustomSchemeHandler::instance()
{
    return gHandler;
}

void GalleryWebViewCustomSchemeHandler::onCustomSchemeEvent(const QUrl& url)
{
    const auto found = gSchemes.find(url.scheme());
    if (found != gSchemes.end() && found->second)
        found->second->galleryWebViewCustomSchemeEvent(url);
}
} // namespace qml
