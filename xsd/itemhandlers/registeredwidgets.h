#pragma once

#include <functional>
#include <QDomElement>
#include <QHash>
#include <QString>
#include <QtDebug>
#include "itemhandlerfactory.h"

class QAbstractItemModel;

namespace Velnor
{
	/** Names widget after the item's property, registers setter as that property's data
	 * source with the factory and keeps the widget in widgets (replacing an earlier one).
	 */
	template<typename Widget>
	void RegisterDataSourceWidget (Widget *widget, const QDomElement& item,
			ItemHandlerFactory *factory, QHash<QString, Widget*>& widgets,
			std::function<void (const QString&, QAbstractItemModel*)> setter)
	{
		const auto& property = item.attribute ("property");
		widget->setObjectName (property);
		factory->RegisterDataSourceSetter (property,
				[setter] (const QString& prop, QAbstractItemModel *model, Util::XmlSettingsDialog*)
				{
					setter (prop, model);
				});
		widgets [property] = widget;
	}

	/** The widget kept for property; null, with a warning that begins with func, goes on
	 * with what and the property and ends with "not found", when there is none.
	 */
	template<typename Widget>
	Widget* FindRegisteredWidget (const QHash<QString, Widget*>& widgets, const QString& property,
			const char *func, const char *what)
	{
		const auto widget = widgets.value (property);
		if (!widget)
			qWarning () << func
					<< what
					<< property
					<< "not found";
		return widget;
	}
}
