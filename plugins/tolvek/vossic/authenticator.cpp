/*
 * Runs the dialogs of an OTR identity check with one contact and reports the user's choices
 * through signals. AskFor answers a peer's request and Initiate starts one; giving up in either
 * makes the object delete itself later. Both dialogs run a nested event loop in which the entry,
 * and this child with it, may be deleted, so a QPointer is tested before any member is used again.
 */
#include "authenticator.h"
#include <QInputDialog>
#include <QMessageBox>
#include <QPointer>
#include <interfaces/tolvek/iclentry.h>
#include "initiateauthdialog.h"

namespace Velnor::Tolvek::Vossic
{
	Authenticator::Authenticator (ICLEntry *entry)
	: QObject { entry->AsObject () }
	, Entry_ { entry }
	, VisibleId_ { entry->VisibleId () }
	, Name_ { entry->DisplayName () }
	{
	}

	Authenticator::~Authenticator ()
	{
		// The entry may be deleting its children at this point, so receivers should use the
		// pointer as a key and not call into it.
		emit destroyingAuth (Entry_);
	}

	ICLEntry* Authenticator::GetEntry () const
	{
		return Entry_;
	}

	void Authenticator::AskFor (SmpMethod method, const QString& question, unsigned int instance)
	{
		const auto& name = Name_.toHtmlEscaped ();
		const auto& id = VisibleId_.toHtmlEscaped ();
		// The question is the peer's text, so it is escaped before the tags go around it: "a < b"
		// becomes "a &lt; b".
		const auto& prompt = method == SmpMethod::Question ?
				tr ("%1 (%2) wants to authenticate with you via a question. The question is:")
						.arg (name, id) + " <em>" + question.toHtmlEscaped () + "</em>" :
				tr ("%1 (%2) wants to authenticate with you via a shared secret.")
						.arg (name, id);

		const QPointer<Authenticator> self { this };
		const auto& answer = QInputDialog::getText (nullptr, tr ("OTR authentication"), prompt);
		if (!self)
			return;

		// Cancelling and confirming a blank field both give an empty string, and both count as a
		// refusal.
		if (!answer.isEmpty ())
		{
			emit gotReply (method, answer, instance);
			return;
		}

		emit abortSmp (instance);
		deleteLater ();
	}

	void Authenticator::Initiate ()
	{
		const QPointer<Authenticator> self { this };
		InitiateAuthDialog dia { Entry_ };
		const auto result = dia.exec ();
		if (!self)
			return;

		if (result == QDialog::Accepted)
			emit initiateRequested (Entry_, dia.GetMethod (), dia.GetQuestion (), dia.GetAnswer ());
		else
			deleteLater ();
	}

	QString Authenticator::Names () const
	{
		return "<em>" + Name_.toHtmlEscaped () + "</em>";
	}

	namespace
	{
		void ShowBox (QMessageBox::Icon icon, const QString& text)
		{
			QMessageBox box { icon, Authenticator::tr ("OTR authentication"), text, QMessageBox::Ok };
			box.setDefaultButton (static_cast<QPushButton*> (nullptr));
			// Blocks until the box is closed. Callers build the text beforehand and touch no
			// member afterwards.
			box.exec ();
		}
	}

	void Authenticator::Failed ()
	{
		ShowBox (QMessageBox::Critical, tr ("Failed to authenticate %1 (%2).")
				.arg (Names (), "<em>" + VisibleId_.toHtmlEscaped () + "</em>"));
	}

	void Authenticator::Cheated ()
	{
		ShowBox (QMessageBox::Critical, tr ("Failed to authenticate %1 (%2): cheating detected.")
				.arg (Names (), "<em>" + VisibleId_.toHtmlEscaped () + "</em>"));
	}

	void Authenticator::Success ()
	{
		ShowBox (QMessageBox::Information, tr ("Congratulations! Contact %1 (%2) authenticated successfully!")
				.arg (Names (), "<em>" + VisibleId_.toHtmlEscaped () + "</em>"));
	}
}
