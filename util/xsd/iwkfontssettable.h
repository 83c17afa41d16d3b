#pragma once

#include <QFont>
#include <QWebSettings>

class QObject;

/** A view that takes the web fonts chosen in a WkFontsWidget.
 */
class IWkFontsSettable
{
public:
	virtual ~IWkFontsSettable () = default;

	/** The view's object, watched for its destruction.
	 */
	virtual QObject* GetQObject () = 0;

	virtual void SetFontFamily (QWebSettings::FontFamily family, const QFont& font) = 0;
};
