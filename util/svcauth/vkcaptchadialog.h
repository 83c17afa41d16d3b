#pragma once

#include <QDialog>
#include <QVariantMap>
#include "svcauthconfig.h"

class QLabel;
class QLineEdit;
class QNetworkAccessManager;

namespace Velnor::Util::SvcAuth
{
	/** Shows a captcha the service asked for and reports the user's answer.
	 *
	 * It deletes itself once closed.
	 */
	class UTIL_SVCAUTH_API VkCaptchaDialog : public QDialog
	{
		Q_OBJECT

		QLabel *ImageLabel_;
		QLineEdit *Text_;
		const QString Cid_;
	public:
		VkCaptchaDialog (const QUrl& image, const QString& cid,
				QNetworkAccessManager *nam, QWidget *parent = nullptr);

		/** Takes "captcha_img" and "captcha_sid" of the service's error.
		 */
		VkCaptchaDialog (const QVariantMap& params,
				QNetworkAccessManager *nam, QWidget *parent = nullptr);

		void SetContextName (const QString& name);

		void done (int result) override;
	private slots:
		void handleGotImage ();
	signals:
		void gotCaptcha (const QString& cid, const QString& value);
	};
}
