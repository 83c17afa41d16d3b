#pragma once

#include <functional>
#include <QByteArray>
#include <QIcon>
#include <QObject>
#include <QString>
#include <QStringList>
#include <interfaces/iinfo.h>

namespace Velnor::TestSupport
{
	/** A plug-in root object with a settable identity that records the
	 * calls of the core.
	 *
	 * With Log_ set, Init (), SecondInit () and Release () append
	 * "<name>:Init", "<name>:SecondInit" and "<name>:Release" to it;
	 * OnInit_ and OnSecondInit_ run at the end of their calls and may throw.
	 */
	class FakePlugin : public QObject
					 , public IInfo
	{
		Q_OBJECT
		Q_INTERFACES (Velnor::IInfo)

		QByteArray ID_;
		QString Name_;
		QString Info_;
		QIcon Icon_;
		QStringList Provides_;
		QStringList Required_;
	public:
		ICoreProxy_ptr Proxy_;
		int InitCount_ = 0;
		int SecondInitCount_ = 0;
		int ReleaseCount_ = 0;

		QStringList *Log_ = nullptr;
		std::function<void ()> OnInit_;
		std::function<void ()> OnSecondInit_;

		explicit FakePlugin (const QByteArray& id = "org.Velnor.Tests.Fake",
				const QString& name = QStringLiteral ("Fake plugin"),
				QObject *parent = nullptr);

		void SetIcon (const QIcon& icon);
		void SetInfo (const QString& info);
		void SetFeatures (const QStringList& provides, const QStringList& required);

		void Init (ICoreProxy_ptr proxy) override;
		void SecondInit () override;
		QByteArray GetUniqueID () const override;
		QString GetName () const override;
		QString GetInfo () const override;
		QStringList GetProvidedFeatures () const override;
		QStringList GetRequiredFeatures () const override;
		void Release () override;
		QIcon GetIcon () const override;
	};
}
