#pragma once

#include <QDateTime>
#include <memory>
#include <QDialog>

namespace Ui
{
	class EditDateDialog;
}

namespace Velnor::Dravik
{
	/** Picks a date and a time.
	 */
	class EditDateDialog : public QDialog
	{
		Q_OBJECT

		const std::unique_ptr<Ui::EditDateDialog> Ui_;
	public:
		/** An invalid date-time leaves today at midnight shown.
		 */
		explicit EditDateDialog (const QDateTime& dateTime, QWidget *parent = nullptr);
		~EditDateDialog () override;

		/** The chosen date and time, in local time.
		 */
		QDateTime GetDateTime () const;
	};
}
