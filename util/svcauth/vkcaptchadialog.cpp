/*
 * Shows a captcha image fetched over the network and hands back the typed text together with the
 * captcha's id. The constructor builds the form and starts the download, which fills the label
 * later, so the dialog can be answered before the image arrives. Accepting and rejecting both end
 * in done (), which emits the answer and schedules deletion, so the dialog has to be created with
 * new.
 */
#include "vkcaptchadialog.h"
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPixmap>

namespace Velnor::Util::SvcAuth
{
	VkCaptchaDialog::VkCaptchaDialog (const QUrl& image, const QString& cid,
			QNetworkAccessManager *nam, QWidget *parent)
	: QDialog { parent }
	, ImageLabel_ { new QLabel { tr ("loading...") } }
	, Text_ { new QLineEdit }
	, Cid_ { cid }
	{
		setObjectName ("CaptchaDialog");
		resize (535, 87);
		setWindowTitle (tr ("CAPTCHA required"));

		// The labels and the line edit are made without a parent; adding them to this layout makes
		// the dialog their owner.
		const auto layout = new QFormLayout { this };
		layout->setObjectName ("formLayout");

		const auto imageCaption = new QLabel { tr ("Image:") };
		imageCaption->setObjectName ("label_2");
		ImageLabel_->setObjectName ("ImageLabel_");
		layout->addRow (imageCaption, ImageLabel_);

		const auto textCaption = new QLabel { tr ("Text:") };
		textCaption->setObjectName ("label_3");
		Text_->setObjectName ("Text_");
		layout->addRow (textCaption, Text_);

		const auto buttons = new QDialogButtonBox { QDialogButtonBox::Ok | QDialogButtonBox::Cancel };
		buttons->setObjectName ("buttonBox");
		buttons->setOrientation (Qt::Horizontal);
		layout->addRow (buttons);
		connect (buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
		connect (buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

		const auto reply = nam->get (QNetworkRequest { image });
		connect (reply,
				&QNetworkReply::finished,
				this,
				&VkCaptchaDialog::handleGotImage);
	}

	VkCaptchaDialog::VkCaptchaDialog (const QVariantMap& params,
			QNetworkAccessManager *nam, QWidget *parent)
	: VkCaptchaDialog
	{
		QUrl { params.value ("captcha_img").toString () },
		params.value ("captcha_sid").toString (),
		nam,
		parent
	}
	{
	}

	void VkCaptchaDialog::SetContextName (const QString& name)
	{
		setWindowTitle (tr ("CAPTCHA required for %1").arg (name));
	}

	void VkCaptchaDialog::done (int result)
	{
		QDialog::done (result);
		// A zero result is QDialog::Rejected: the receiver then gets the id with a null string, so
		// it hears of a cancelled captcha too.
		emit gotCaptcha (Cid_, result ? Text_->text () : QString {});
		deleteLater ();
	}

	void VkCaptchaDialog::handleGotImage ()
	{
		// sender () is only set while a signal is invoking this slot, so it must not be called
		// directly.
		const auto reply = qobject_cast<QNetworkReply*> (sender ());
		reply->deleteLater ();

		QPixmap px;
		px.loadFromData (reply->readAll ());
		ImageLabel_->setPixmap (px);
	}
}
