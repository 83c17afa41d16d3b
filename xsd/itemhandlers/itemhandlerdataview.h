#pragma once

#include <QHash>
#include "itemhandlerbase.h"

class QAbstractItemModel;

namespace Velnor
{
	class ItemHandlerFactory;
	class DataViewWidget;

	/** A data view: the component's model with Add, Modify, Remove and custom buttons.
	 *
	 * The view never changes the model: it calls the slots "addRequested",
	 * "modifyRequested", "removeRequested" and "customButtonPressed" of the model's parent.
	 */
	class ItemHandlerDataView : public ItemHandlerBase
	{
		Q_OBJECT

		ItemHandlerFactory *Factory_;
		QHash<QString, DataViewWidget*> Views_;
	public:
		explicit ItemHandlerDataView (ItemHandlerFactory *factory);

		bool Accepts (const QDomElement& item) const override;
		void Handle (const QDomElement& item, QWidget *page) override;
		QVariant ResolveValue (const QDomElement& item, QVariant value) const override;
		void SetValue (QWidget *editor, const QVariant& value) const override;
		void UpdateValue (QDomElement& item, const QVariant& value) const override;

		void SetDataSource (const QString& property, QAbstractItemModel *model, bool resizeToContents);
	protected:
		QVariant GetObjectValue (QObject *editor) const override;
	private:
		QVariantList ShowRowEditor (QAbstractItemModel *model, const QVariantList& existing);
	private slots:
		void handleAddRequested ();
		void handleModifyRequested ();
		void handleRemoveRequested ();
		void handleCustomButton (const QByteArray& id);
	};
}
