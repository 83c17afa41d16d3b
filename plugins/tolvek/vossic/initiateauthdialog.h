#pragma once

#include <memory>
#include <QDialog>
#include "smpmethod.h"

namespace Ui
{
	class InitiateAuthDialog;
}

namespace Velnor::Tolvek
{
	class ICLEntry;
}

namespace Velnor::Tolvek::Vossic
{
	/** Lets the user start checking a contact's identity: the method, a question
	 * and the answer. OK stays disabled while the answer is empty.
	 */
	class InitiateAuthDialog : public QDialog
	{
		Q_OBJECT

		std::unique_ptr<Ui::InitiateAuthDialog> Ui_;
	public:
		explicit InitiateAuthDialog (ICLEntry *entry);
		~InitiateAuthDialog () override;

		SmpMethod GetMethod () const;
		QString GetQuestion () const;
		QString GetAnswer () const;
	private slots:
		void on_MethodBox__currentIndexChanged ();
		void on_Answer__textChanged ();
	};
}
