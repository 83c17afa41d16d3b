#pragma once

#include <memory>
#include <QDialog>
#include "itemsmerger.h"

namespace Ui
{
	class ItemsMergeDialog;
}

namespace Velnor::Dravik
{
	/** Asks how the tasks of an import meet the current ones.
	 */
	class ItemsMergeDialog : public QDialog
	{
		Q_OBJECT

		const std::unique_ptr<Ui::ItemsMergeDialog> Ui_;
	public:
		ItemsMergeDialog (int count, QWidget *parent = nullptr);
		~ItemsMergeDialog () override;

		MergeOptions::Priority GetPriority () const;
		MergeOptions::SameTitleAction GetSameTitleAction () const;
		MergeOptions GetOptions () const;

		/** Says that reading stopped early, and why; nothing is said for an empty error. */
		void SetReadError (const QString& error);
	};
}
