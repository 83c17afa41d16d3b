/*
 * Checks the start-up password prompt by answering its modal dialogs from a timer. Arm has to be
 * called before AskStartupPassword, since its polling must run while that call waits in a dialog;
 * both sides share one DialogAnswerer, which collects the message box texts for the comparison
 * afterwards.
 */
#include <QtTest>
#include <QApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <shell/startuppassword.h>

namespace Velnor
{
	namespace
	{
		// Answers the next modal dialogs for a while: the password prompt (accepting the
		// text, or rejecting it when it is null) and any message box, whose text is kept.
		struct DialogAnswerer
		{
			// Null means cancel; an empty but non-null string is entered as it is.
			QString Password_;
			QStringList MessageBoxes_;
			int TriesLeft_ = 60;
		};

		void Arm (const std::shared_ptr<DialogAnswerer>& state)
		{
			// Arms itself again after each shot: 60 tries of 25 ms look for dialogs for about 1.5
			// s. The captured pointer keeps the state alive until the last shot.
			QTimer::singleShot (25, [state]
					{
						if (state->TriesLeft_ <= 0)
							return;

						const auto modal = QApplication::activeModalWidget ();
						if (const auto input = qobject_cast<QInputDialog*> (modal))
						{
							if (state->Password_.isNull ())
								input->reject ();
							else
							{
								input->setTextValue (state->Password_);
								input->accept ();
							}
						}
						else if (const auto box = qobject_cast<QMessageBox*> (modal))
						{
							state->MessageBoxes_ << box->text ();
							box->accept ();
						}
						if (--state->TriesLeft_ > 0)
							Arm (state);
					});
		}
	}

	class PasswordTest : public QObject
	{
		Q_OBJECT
	private slots:
		void digest ()
		{
			QCOMPARE (DigestStartupPassword ("secret"), QString { "e53e230f35ee1f058832fec639bce320e95a6ebf" });
		}

		void noPasswordAsksNothing ()
		{
			QVERIFY (AskStartupPassword ({}));
			QVERIFY (!QApplication::activeModalWidget ());
		}

		void ask_data ()
		{
			QTest::addColumn<QString> ("entered");
			QTest::addColumn<bool> ("accepted");
			QTest::addColumn<QStringList> ("boxes");

			QTest::newRow ("right") << QString { "secret" } << true << QStringList {};
			QTest::newRow ("wrong") << QString { "guess" } << false << QStringList { "Sorry, incorrect password" };
			QTest::newRow ("cancelled") << QString {} << false << QStringList {};
			// Not null, so the dialog is accepted without text: refused, but with no message box,
			// unlike a wrong guess.
			QTest::newRow ("empty") << QString { "" } << false << QStringList {};
		}

		void ask ()
		{
			QFETCH (QString, entered);
			QFETCH (bool, accepted);
			QFETCH (QStringList, boxes);

			const auto answerer = std::make_shared<DialogAnswerer> ();
			answerer->Password_ = entered;
			Arm (answerer);
			QCOMPARE (AskStartupPassword (DigestStartupPassword ("secret")), accepted);
			QCOMPARE (answerer->MessageBoxes_, boxes);
			// Disarms a shot still pending, which could otherwise answer a dialog of the next row.
			answerer->TriesLeft_ = 0;
		}
	};
}

QTEST_MAIN (Velnor::PasswordTest)
#include "passwordtest.moc"
