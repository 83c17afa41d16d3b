/*
 * Exercises the captcha dialog against a loopback HTTP server instead of the real service. Setup
 * publishes a small PNG and a plain text body, and the cases make the dialog fetch one or the
 * other through a shared network access manager. Widgets are looked up by object name, so renaming
 * them in the dialog breaks the lookups here.
 */
#include <QBuffer>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QPixmap>
#include <QSignalSpy>
#include <QtTest>
#include <util/svcauth/vkcaptchadialog.h>
#include <tests/support/loopbackhttpserver.h>

using namespace Velnor;
using Velnor::Util::SvcAuth::VkCaptchaDialog;

class VkCaptchaDialogTest : public QObject
{
	Q_OBJECT

	TestSupport::LoopbackHttpServer Server_;
	QNetworkAccessManager NAM_;
private slots:
	void initTestCase ()
	{
		QVERIFY (Server_.Start ());
		QPixmap px { 20, 10 };
		px.fill (Qt::red);
		QByteArray png;
		QBuffer buffer { &png };
		buffer.open (QIODevice::WriteOnly);
		px.save (&buffer, "PNG");
		Server_.SetResponse ("/captcha.png", png, 200, "image/png");
		Server_.SetResponse ("/text", "not an image");
	}

	void answer_data ()
	{
		QTest::addColumn<bool> ("accepted");
		QTest::addColumn<QString> ("expected");
		QTest::newRow ("accepted") << true << "x7k";
		QTest::newRow ("cancelled") << false << QString {};
	}

	void answer ()
	{
		QFETCH (bool, accepted);
		QFETCH (QString, expected);

		const QVariantMap params
		{
			{ "captcha_img", Server_.GetUrl ("/captcha.png").toString () },
			{ "captcha_sid", "sid42" }
		};
		// The QPointer turns null once the dialog is destroyed, which is how the last check sees
		// that it deletes itself after closing.
		QPointer<VkCaptchaDialog> dialog = new VkCaptchaDialog { params, &NAM_ };
		QCOMPARE (dialog->windowTitle (), "CAPTCHA required");
		dialog->SetContextName ("alice");
		QCOMPARE (dialog->windowTitle (), "CAPTCHA required for alice");
		dialog->show ();

		const auto label = dialog->findChild<QLabel*> ("ImageLabel_");
		QCOMPARE (label->text (), "loading...");
		// The image arrives asynchronously, so this runs the event loop until the pixmap is set.
		QTRY_VERIFY (!label->pixmap (Qt::ReturnByValue).isNull ());
		QCOMPARE (label->pixmap (Qt::ReturnByValue).size (), (QSize { 20, 10 }));

		QSignalSpy spy { dialog.data (), &VkCaptchaDialog::gotCaptcha };
		dialog->findChild<QLineEdit*> ("Text_")->setText ("x7k");
		// The text is typed in both rows, so the cancelled row shows that rejecting reports an
		// empty answer and not the typed one.
		accepted ? dialog->accept () : dialog->reject ();
		QCOMPARE (spy.size (), 1);
		QCOMPARE (spy.at (0).at (0).toString (), "sid42");
		QCOMPARE (spy.at (0).at (1).toString (), expected);
		QTRY_VERIFY (!dialog);
	}

	void notAnImage ()
	{
		QPointer<VkCaptchaDialog> dialog = new VkCaptchaDialog { Server_.GetUrl ("/text"), "c", &NAM_ };
		const auto label = dialog->findChild<QLabel*> ("ImageLabel_");
		// An empty text replaces "loading..." once the reply is handled; before that, a null
		// pixmap would prove nothing.
		QTRY_VERIFY (label->text ().isEmpty ());
		QVERIFY (label->pixmap (Qt::ReturnByValue).isNull ());
		dialog->reject ();
		QTRY_VERIFY (!dialog);
	}
};

QTEST_MAIN (VkCaptchaDialogTest)
#include "vkcaptchadialogtest.moc"
