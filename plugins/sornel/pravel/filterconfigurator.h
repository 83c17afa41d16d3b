#pragma once

#include <QObject>
#include <interfaces/sornel/ifilterconfigurator.h>

namespace Velnor::Util
{
	class XmlSettingsDialog;
}

namespace Velnor::SORNEL
{
	class FilterSettingsManager;
}

namespace Velnor::SORNEL::Pravel
{
	class HttpStreamFilter;

	/** The settings of one streaming filter: the address and port its server listens on
	 * and the encoder's quality.
	 */
	class FilterConfigurator : public QObject
							 , public IFilterConfigurator
	{
		Q_OBJECT

		const QString ID_;
		FilterSettingsManager * const Manager_;
		HttpStreamFilter * const Filter_;
	public:
		FilterConfigurator (const QString& id, HttpStreamFilter *parent);

		void OpenDialog () override;

		FilterSettingsManager* GetSettingsManager () const;

		/** Offers the machine's addresses for "Address" on the page. */
		static void FillAddressModel (Util::XmlSettingsDialog *page);
	private slots:
		void handleAddressChanged ();
		void handleEncQualityChanged ();
	};
}
