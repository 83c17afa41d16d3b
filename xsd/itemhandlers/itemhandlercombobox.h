/*
 * Declares the combo box handler, which keeps boxes and their items at hand so that a model can be
 * attached after the page is built.
 */
#pragma once

#include <QComboBox>
#include <QHash>
#include "itemhandleroptionssetvalue.h"
#include "itemhandlereditor.h"

class QAbstractItemModel;

namespace Velnor
{
	class ItemHandlerFactory;

	class ItemHandlerCombobox : public ItemHandlerEditor<QComboBox, ItemHandlerOptionsSetValue>
	{
		ItemHandlerFactory *Factory_;
		/* Filled for items that may have a data source; SetDataSource () finds the box here. */
		QHash<QString, QComboBox*> ComboboxesByProperty_;
		/* Holds the same keys as ComboboxesByProperty_; the item is needed to ask the dialog for
		   the value again. */
		QHash<QString, QDomElement> ItemsByProperty_;
	public:
		explicit ItemHandlerCombobox (ItemHandlerFactory *factory);

		bool Accepts (const QDomElement& item) const override;
		void Handle (const QDomElement& item, QWidget *page, const QVariant& value) override;
		void Show (QComboBox *editor, const QVariant& value) const override;
	protected:
		QVariant Read (QComboBox *editor) const override;
	private:
		void SetDataSource (const QString& property, QAbstractItemModel *model, Util::XmlSettingsDialog *dialog);
	};
}
