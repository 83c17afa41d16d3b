#pragma once

#include <QHash>
#include "itemhandlernovalue.h"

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
	class ItemHandlerDataView : public ItemHandlerNoValue
	{
		Q_OBJECT

		ItemHandlerFactory *Factory_;
		QHash<QString, DataViewWidget*> Views_;
	public:
		explicit ItemHandlerDataView (ItemHandlerFactory *factory);

		bool Accepts (const QDomElement& item) const override;
		void Handle (const QDomElement& item, QWidget *page, const QVariant&) override;

		void SetDataSource (const QString& property, QAbstractItemModel *model, bool resizeToContents);
	private:
		QVariantList ShowRowEditor (QAbstractItemModel *model, const QVariantList& existing);
	private slots:
		void handleAddRequested ();
		void handleModifyRequested ();
		void handleRemoveRequested ();
		void handleCustomButton (const QByteArray& id);
	};
}
