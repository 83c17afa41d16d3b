#pragma once

#include <memory>
#include <QDialog>

class QSettings;

namespace Ui
{
	class AcceptedRejectedDialog;
}

namespace Velnor::Gavrel
{
	class ExceptionsModel;

	/** Lists the SSL decisions the core remembered; a double click flips one, Remove
	 * forgets the selected ones. Every change is written at once.
	 */
	class AcceptedRejectedDialog : public QDialog
	{
		Q_OBJECT

		const std::unique_ptr<Ui::AcceptedRejectedDialog> Ui_;
		std::unique_ptr<QSettings> Settings_;
		ExceptionsModel *Model_;
	public:
		explicit AcceptedRejectedDialog (QWidget *parent = nullptr);
		~AcceptedRejectedDialog () override;
	private slots:
		void on_RemoveButton__released ();
		void handleSelectionChanged ();
		void toggleState (const QModelIndex& index);
		void adjustWidths ();
	};
}
