#pragma once

#include <memory>
#include <QDialog>
#include <QSslCertificate>

class QTreeView;

namespace Ui
{
	class ManagerDialog;
}

namespace Velnor::Gavrel
{
	class Manager;

	/** The store's system certificates, to disable and enable, and its local ones, to
	 * import and remove.
	 */
	class ManagerDialog : public QDialog
	{
		Q_OBJECT

		const std::unique_ptr<Ui::ManagerDialog> Ui_;
		Manager * const Manager_;
	public:
		explicit ManagerDialog (Manager *manager, QWidget *parent = nullptr);
		~ManagerDialog () override;
	private:
		static QSslCertificate GetSelectedCert (QTreeView *view);
	private slots:
		void on_AddLocal__released ();
		void on_RemoveLocal__released ();
		void updateLocalButtons ();
		void on_Enable__released ();
		void on_Disable__released ();
		void updateSystemButtons ();
	};
}
