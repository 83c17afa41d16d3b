#pragma once

#include <QHash>
#include "itemhandleroptionssetvalue.h"

class QComboBox;
class QAbstractItemModel;

namespace Velnor
{
	class ItemHandlerFactory;

	class ItemHandlerCombobox : public ItemHandlerOptionsSetValue
	{
		ItemHandlerFactory *Factory_;
		QHash<QString, QComboBox*> ComboboxesByProperty_;
		QHash<QString, QDomElement> ItemsByProperty_;
	public:
		explicit ItemHandlerCombobox (ItemHandlerFactory *factory);

		bool Accepts (const QDomElement& item) const override;
		void Handle (const QDomElement& item, QWidget *page) override;
		void SetValue (QWidget *editor, const QVariant& value) const override;
	protected:
		QVariant GetObjectValue (QObject *editor) const override;
	private:
		void SetDataSource (const QString& property, QAbstractItemModel *model, Util::XmlSettingsDialog *dialog);
	};
}
