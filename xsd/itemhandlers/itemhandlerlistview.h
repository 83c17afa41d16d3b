/*
 * Ties list views to models by property name, so that a view can be built before its model is
 * known.
 */
#pragma once

#include <QHash>
#include "itemhandlerbase.h"

class QAbstractItemModel;
class QListView;

namespace Velnor
{
	class ItemHandlerFactory;

	/** A plain list view of a model that the component supplies as data source.
	 */
	class ItemHandlerListView : public ItemHandlerBase
	{
		/* Not owned; must be valid whenever Handle () passes it on for registration. */
		ItemHandlerFactory *Factory_;
		/* Searched by property in SetDataSource (); the pointers do not own the views. */
		QHash<QString, QListView*> Views_;
	public:
		explicit ItemHandlerListView (ItemHandlerFactory *factory);

		bool Accepts (const QDomElement& item) const override;
		void Handle (const QDomElement& item, QWidget *page) override;
		QVariant ResolveValue (const QDomElement& item, QVariant value) const override;
		void SetValue (QWidget *editor, const QVariant& value) const override;
		void UpdateValue (QDomElement& item, const QVariant& value) const override;

		void SetDataSource (const QString& property, QAbstractItemModel *model);
	protected:
		QVariant GetObjectValue (QObject *editor) const override;
	};
}
