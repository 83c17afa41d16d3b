#pragma once

#include <functional>
#include <memory>
#include <QList>
#include <QHash>
#include <QMap>
#include <QVariant>

class QDomElement;
class QWidget;
class QAbstractItemModel;

namespace Velnor
{
namespace Util
{
	class XmlSettingsDialog;
}

	class ItemHandlerBase;

	/** The item handlers of one settings dialog, asked in a fixed dispatch order. */
	class ItemHandlerFactory
	{
	public:
		using DataSourceSetter = std::function<void (const QString&, QAbstractItemModel*, Util::XmlSettingsDialog*)>;
	private:
		QList<std::shared_ptr<ItemHandlerBase>> Handlers_;
		QHash<QString, DataSourceSetter> DataSourceSetters_;
	public:
		explicit ItemHandlerFactory (Util::XmlSettingsDialog *dialog);
		~ItemHandlerFactory ();

		ItemHandlerFactory (const ItemHandlerFactory&) = delete;
		ItemHandlerFactory& operator= (const ItemHandlerFactory&) = delete;

		/** The first handler that accepts item, or null. */
		ItemHandlerBase* FindHandler (const QDomElement& item) const;
		QVariant ResolveValue (const QDomElement& item, QVariant value) const;
		bool UpdateValue (QDomElement& item, const QVariant& value) const;

		/** Shows value in an editor through the handler recorded on it. */
		void SetValue (QWidget *editor, const QVariant& value) const;

		QMap<QString, QVariant> GetPendingChanges () const;
		void ClearPendingChanges ();

		void RegisterDataSourceSetter (const QString& property, DataSourceSetter setter);
		void SetDataSource (const QString& property, QAbstractItemModel *model, Util::XmlSettingsDialog *dialog);
	};
}
