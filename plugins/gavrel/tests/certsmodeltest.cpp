// The certificate tree: grouping by issuer, the row texts, the tooltip, the blacklist
// colour, model consistency through random changes and indexes that stay with their
// certificate when groups come and go before them.
#include <QtTest>
#include <QAbstractItemModelTester>
#include <QApplication>
#include <QBrush>
#include <QItemSelectionModel>
#include <QPalette>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <tests/support/opensslpeer.h>
#include <plugins/gavrel/certsmodel.h>

using namespace Velnor;
using namespace Velnor::Gavrel;

namespace
{
	// Keeps the model's row order, so comparing the result checks the sorting as well as the
	// names.
	QStringList GroupNames (const QAbstractItemModel& model)
	{
		QStringList result;
		for (int i = 0; i < model.rowCount (); ++i)
			result << model.index (i, 0).data ().toString ();
		return result;
	}

	// Walks the groups in order and flattens their rows into one list. A row whose data is a plain
	// string becomes a list of one and comes out unchanged; a row of several strings would show up
	// with "|" between them.
	QStringList CertTexts (const QAbstractItemModel& model)
	{
		QStringList result;
		for (int i = 0; i < model.rowCount (); ++i)
		{
			const auto& group = model.index (i, 0);
			for (int j = 0; j < model.rowCount (group); ++j)
				result << model.index (j, 0, group).data ().toStringList ().join ("|");
		}
		return result;
	}

	QList<QSslCertificate> AllCerts (const QAbstractItemModel& model)
	{
		QList<QSslCertificate> result;
		for (int i = 0; i < model.rowCount (); ++i)
		{
			const auto& group = model.index (i, 0);
			for (int j = 0; j < model.rowCount (group); ++j)
				result << model.index (j, 0, group).data (CertsModel::CertificateRole).value<QSslCertificate> ();
		}
		return result;
	}
}

// The tests share one set of generated certificates, made on first use and told apart by subject.
// Most tests also attach a QAbstractItemModelTester, which checks the model's structure and its
// signals at each change and reports a breach as a test failure.
class CertsModelTest : public QObject
{
	Q_OBJECT

	QTemporaryDir Dir_;
	std::unique_ptr<TestSupport::OpensslCerts> Certs_;
	QMap<QString, QSslCertificate> BySubject_;

	// Returns the same certificate for the same subject and extra arguments, so a test can name
	// one again by its subject, for instance to remove what it added earlier. The map's size
	// serves as the file name: it grows by one with each new certificate, so no two share a name.
	QSslCertificate Cert (const QString& subject, const QStringList& extra = {})
	{
		const auto key = subject + extra.join (" ");
		if (!BySubject_.contains (key))
			BySubject_ [key] = Certs_->MakeCa (QString::number (BySubject_.size ()), subject, extra);
		return BySubject_ [key];
	}
private slots:
	void initTestCase ()
	{
		Certs_ = std::make_unique<TestSupport::OpensslCerts> (Dir_.path ());
		// A null certificate here means that none can be generated. A failure in initTestCase
		// stops the remaining tests from running, instead of letting each fail for a less obvious
		// reason.
		QVERIFY (!Cert ("/CN=probe").isNull ());
	}

	void grouping_data ()
	{
		QTest::addColumn<QStringList> ("subjects");
		QTest::addColumn<QStringList> ("groups");
		QTest::addColumn<QStringList> ("texts");

		// The group takes its name from the certificate that arrives first, "acme", while each row
		// keeps the spelling of its own organisation.
		QTest::newRow ("organisations differing in case share the first one's group")
				<< QStringList { "/O=acme/CN=One", "/O=ACME/CN=Two" }
				<< QStringList { "acme" }
				<< QStringList { "One (acme)", "Two (ACME)" };
		QTest::newRow ("no organisation: the common name")
				<< QStringList { "/CN=Lone Root" }
				<< QStringList { "Lone Root" }
				<< QStringList { "Lone Root" };
		QTest::newRow ("neither: an empty name")
				<< QStringList { "/C=DE/L=Town" }
				<< QStringList { "" }
				<< QStringList { "" };
		// Added in reverse order. A plain code unit comparison would put "Beta" before "alpha", as
		// capitals come first there; the expected order ignores case.
		QTest::newRow ("groups in the locale's order, whatever the case")
				<< QStringList { "/O=zeta/CN=z", "/O=Beta/CN=b", "/O=alpha/CN=a" }
				<< QStringList { "alpha", "Beta", "zeta" }
				<< QStringList { "a (alpha)", "b (Beta)", "z (zeta)" };
		QTest::newRow ("common name and organisation")
				<< QStringList { "/O=B/CN=A" }
				<< QStringList { "B" }
				<< QStringList { "A (B)" };
		QTest::newRow ("no common name: the organisation")
				<< QStringList { "/O=Org One/OU=Unit" }
				<< QStringList { "Org One" }
				<< QStringList { "Org One" };
		// The expected text has the organisations in the reverse of their order in the subject,
		// both in the group name and in the row.
		QTest::newRow ("several organisations joined in the group name")
				<< QStringList { "/O=First/O=Second/CN=Multi" }
				<< QStringList { "Second; First" }
				<< QStringList { "Multi (Second; First)" };
	}

	void grouping ()
	{
		QFETCH (QStringList, subjects);
		QFETCH (QStringList, groups);
		QFETCH (QStringList, texts);

		QList<QSslCertificate> certs;
		for (const auto& subject : subjects)
			certs << Cert (subject);

		// The same certificates go through both ways of filling the model, one by one and all at
		// once. Both must give the same groups in the same order.
		CertsModel added;
		QAbstractItemModelTester addedTester { &added, QAbstractItemModelTester::FailureReportingMode::QtTest };
		for (const auto& cert : certs)
			added.AddCert (cert);
		QCOMPARE (GroupNames (added), groups);
		QCOMPARE (CertTexts (added), texts);

		CertsModel reset;
		QAbstractItemModelTester resetTester { &reset, QAbstractItemModelTester::FailureReportingMode::QtTest };
		reset.ResetCerts (certs);
		QCOMPARE (GroupNames (reset), groups);
		QCOMPARE (CertTexts (reset), texts);
	}

	void removal ()
	{
		CertsModel model;
		QAbstractItemModelTester tester { &model, QAbstractItemModelTester::FailureReportingMode::QtTest };
		model.ResetCerts ({ Cert ("/O=acme/CN=One"), Cert ("/O=ACME/CN=Two"), Cert ("/CN=Lone Root") });

		// This certificate was never added, so the call must leave the tree as it is.
		model.RemoveCert (Cert ("/O=Beta/CN=b"));
		QCOMPARE (CertTexts (model), (QStringList { "One (acme)", "Two (ACME)", "Lone Root" }));

		// The group was named after this certificate, yet it must keep the name "acme" while
		// "ACME" is still inside. It goes only with its last certificate, in the next removal.
		model.RemoveCert (Cert ("/O=acme/CN=One"));
		QCOMPARE (GroupNames (model), (QStringList { "acme", "Lone Root" }));
		model.RemoveCert (Cert ("/O=ACME/CN=Two"));
		QCOMPARE (GroupNames (model), QStringList { "Lone Root" });
		model.RemoveCert (Cert ("/CN=Lone Root"));
		QCOMPARE (model.rowCount (), 0);
	}

	void tooltipRows_data ()
	{
		QTest::addColumn<QString> ("subject");
		QTest::addColumn<QStringList> ("extra");
		QTest::addColumn<QStringList> ("present");
		QTest::addColumn<QStringList> ("absent");
		// True when nothing follows the table of dates, which is the case unless the certificate
		// has alternate names.
		QTest::addColumn<bool> ("endsWithDates");

		QTest::newRow ("empty values leave their rows out")
				<< "/O=Acme/CN=Plain" << QStringList {}
				<< QStringList { "<td align='right'>Organization: </td><td>Acme</td>", "<td align='right'>Common name: </td><td>Plain</td>" }
				<< QStringList { "Unit", "Locality", "State", "Country", "Alternate names" }
				<< true;
		QTest::newRow ("every name field in order")
				<< "/C=DE/ST=Bavaria/L=Town/O=Acme/OU=Lab/CN=Full" << QStringList {}
				<< QStringList { "<tr><td align='right'>Organization: </td><td>Acme</td></tr>"
						"<tr><td align='right'>Unit: </td><td>Lab</td></tr>"
						"<tr><td align='right'>Common name: </td><td>Full</td></tr>"
						"<tr><td align='right'>Locality: </td><td>Town</td></tr>"
						"<tr><td align='right'>State: </td><td>Bavaria</td></tr>"
						"<tr><td align='right'>Country: </td><td>DE</td></tr>" }
				<< QStringList {}
				<< true;
		// The backslash keeps the slash of the closing tag inside the value; unescaped, it would
		// start a new subject field. The tooltip is rich text, so the markup has to arrive there
		// escaped.
		QTest::newRow ("a subject of markup shows as text")
				<< "/O=<b>x<\\/b>/CN=a & b" << QStringList {}
				<< QStringList { "<td>&lt;b&gt;x&lt;/b&gt;</td>", "<td>a &amp; b</td>" }
				<< QStringList { "<b>x</b>", "a & b" }
				<< true;
		QTest::newRow ("alternate names come last")
				<< "/CN=Alt" << QStringList { "-addext", "subjectAltName=email:x@example.org,DNS:one.example" }
				<< QStringList { "<strong>Alternate names:</strong>"
						"<tr><td align='right'>Email: </td><td>x@example.org</td></tr>"
						"<tr><td align='right'>DNS: </td><td>one.example</td></tr>" }
				<< QStringList {}
				<< false;
	}

	void tooltipRows ()
	{
		QFETCH (QString, subject);
		QFETCH (QStringList, extra);
		QFETCH (QStringList, present);
		QFETCH (QStringList, absent);
		QFETCH (bool, endsWithDates);

		const auto& cert = Cert (subject, extra);
		QVERIFY (!cert.isNull ());
		const auto& tooltip = MakeTooltip (cert);
		for (const auto& text : present)
			QVERIFY2 (tooltip.contains (text), qPrintable (tooltip));
		for (const auto& text : absent)
			QVERIFY2 (!tooltip.contains (text), qPrintable (tooltip));

		// The dates differ from run to run, so the expected table is built from the certificate
		// itself, in the default locale's short format.
		const QLocale locale;
		const auto& dates = "<strong>Dates:</strong><table style='border: none'>"
				"<tr><td align='right'>Valid since: </td><td>" + locale.toString (cert.effectiveDate (), QLocale::ShortFormat) + "</td></tr>"
				"<tr><td align='right'>Valid until: </td><td>" + locale.toString (cert.expiryDate (), QLocale::ShortFormat) + "</td></tr>"
				"</table><br />";
		QVERIFY2 (tooltip.contains (dates), qPrintable (tooltip));
		QCOMPARE (tooltip.endsWith (dates), endsWithDates);
	}

	// Compares the whole text, where tooltipRows looks only for fragments. The issuer table
	// repeats the subject's names but has no serial number row.
	void tooltipLayout ()
	{
		const auto& cert = Cert ("/O=Acme/CN=Layout");
		const auto& serial = cert.serialNumber ();
		const auto& tooltip = MakeTooltip (cert);
		const QLocale locale;
		const QString expected = "<strong>Issuee:</strong><table style='border: none'>"
				"<tr><td align='right'>Organization: </td><td>Acme</td></tr>"
				"<tr><td align='right'>Common name: </td><td>Layout</td></tr>"
				"<tr><td align='right'>Serial number: </td><td>" + QString::fromLatin1 (serial) + "</td></tr>"
				"</table><br />"
				"<strong>Issuer:</strong><table style='border: none'>"
				"<tr><td align='right'>Organization: </td><td>Acme</td></tr>"
				"<tr><td align='right'>Common name: </td><td>Layout</td></tr>"
				"</table><br />"
				"<strong>Dates:</strong><table style='border: none'>"
				"<tr><td align='right'>Valid since: </td><td>" + locale.toString (cert.effectiveDate (), QLocale::ShortFormat) + "</td></tr>"
				"<tr><td align='right'>Valid until: </td><td>" + locale.toString (cert.expiryDate (), QLocale::ShortFormat) + "</td></tr>"
				"</table><br />";
		QCOMPARE (tooltip, expected);

		CertsModel model;
		model.AddCert (cert);
		QCOMPARE (model.index (0, 0, model.index (0, 0)).data (Qt::ToolTipRole).toString (), expected);
		// A group row stands for no single certificate, so it has no tooltip.
		QVERIFY (!model.index (0, 0).data (Qt::ToolTipRole).isValid ());
	}

	void blacklistedInDisabledColour ()
	{
		const auto& palette = QApplication::palette ();
		const auto& active = palette.color (QPalette::Active, QPalette::Text);
		const auto& disabled = palette.color (QPalette::Disabled, QPalette::Text);
		// With equal colours the comparisons below would pass whatever the model returned.
		QVERIFY (active != disabled);

		const auto& shown = Cert ("/O=acme/CN=One");
		const auto& other = Cert ("/O=ACME/CN=Two");
		CertsModel model;
		model.ResetCerts ({ shown, other });
		const auto& group = model.index (0, 0);
		const auto& shownIndex = model.index (0, 0, group);
		const auto& otherIndex = model.index (1, 0, group);
		auto colour = [] (const QModelIndex& index) { return index.data (Qt::ForegroundRole).value<QBrush> ().color (); };

		// One signal is expected, with the changed row as both its first and its last index. A
		// wider range would make views repaint rows that did not change.
		QSignalSpy changed { &model, &QAbstractItemModel::dataChanged };
		model.SetBlacklisted (shown, true);
		QCOMPARE (colour (shownIndex), disabled);
		QCOMPARE (colour (otherIndex), active);
		QCOMPARE (changed.size (), 1);
		QCOMPARE (changed.at (0).at (0).toModelIndex (), shownIndex);
		QCOMPARE (changed.at (0).at (1).toModelIndex (), shownIndex);

		// The mark outlives a reset.
		model.ResetCerts ({ other, shown });
		// The reset swapped the two certificates, so the marked one is now row 1. The colour has
		// to follow the certificate and not the position.
		QCOMPARE (colour (model.index (1, 0, model.index (0, 0))), disabled);

		model.SetBlacklisted (shown, false);
		QCOMPARE (colour (model.index (1, 0, model.index (0, 0))), active);

		// A certificate outside the tree is only remembered.
		changed.clear ();
		model.SetBlacklisted (Cert ("/CN=Lone Root"), true);
		QCOMPARE (changed.size (), 0);
		// The mark set before the certificate was in the tree must apply as soon as it is added.
		// Its group "Lone Root" sorts after the other one, hence row 1.
		model.AddCert (Cert ("/CN=Lone Root"));
		QCOMPARE (model.index (1, 0).data ().toString (), QString { "Lone Root" });
		QCOMPARE (colour (model.index (0, 0, model.index (1, 0))), disabled);
	}

	// A selection model holds persistent indexes, which the model has to move along when rows are
	// inserted or removed before them. For a certificate this means that its parent group may
	// change rows while its own row within the group stays 0.
	void selectionStaysWithItsCertificate ()
	{
		const auto& selected = Cert ("/O=Middle/CN=Chosen");
		const auto& before = Cert ("/O=Before/CN=Earlier");
		const auto& after = Cert ("/O=Zulu/CN=Later");

		CertsModel model;
		QAbstractItemModelTester tester { &model, QAbstractItemModelTester::FailureReportingMode::QtTest };
		model.ResetCerts ({ selected });
		QItemSelectionModel selection { &model };
		selection.select (model.index (0, 0, model.index (0, 0)), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
		// Gives a null certificate unless exactly one row is selected, so a lost selection and a
		// doubled one both fail the comparisons.
		auto current = [&selection]
		{
			const auto& rows = selection.selectedRows ();
			return rows.size () == 1 ?
					rows.at (0).data (CertsModel::CertificateRole).value<QSslCertificate> () :
					QSslCertificate {};
		};
		QCOMPARE (current (), selected);

		// "Before" takes row 0 and pushes "Middle" to row 1. The selected index must now report
		// "Middle" as its parent; an index that kept the old group row would point at the wrong
		// certificate.
		model.AddCert (before);
		QCOMPARE (GroupNames (model), (QStringList { "Before", "Middle" }));
		QCOMPARE (current (), selected);
		QCOMPARE (selection.selectedRows ().at (0).parent ().data ().toString (), QString { "Middle" });

		model.AddCert (after);
		QCOMPARE (current (), selected);

		// The opposite shift: "Middle" moves back from row 1 to row 0.
		model.RemoveCert (before);
		QCOMPARE (current (), selected);
		model.RemoveCert (after);
		QCOMPARE (current (), selected);

		model.RemoveCert (selected);
		QVERIFY (selection.selectedRows ().isEmpty ());
	}

	// Runs 400 random operations on the model and repeats them on a plain list, "present". After
	// each step the tree must hold just the certificates of that list, with its groups sorted and
	// none of them empty.
	void randomChanges ()
	{
		const QList<QSslCertificate> pool
		{
			Cert ("/O=acme/CN=One"), Cert ("/O=ACME/CN=Two"), Cert ("/CN=Lone Root"),
			Cert ("/O=zeta/CN=z"), Cert ("/O=Beta/CN=b"), Cert ("/O=alpha/CN=a"),
			Cert ("/C=DE/L=Town"), Cert ("/O=B/CN=A"), Cert ("/O=Org One/OU=Unit")
		};

		CertsModel model;
		QAbstractItemModelTester tester { &model, QAbstractItemModelTester::FailureReportingMode::QtTest };
		QItemSelectionModel selection { &model };
		// A fixed seed makes a failing sequence repeat on the next run.
		QRandomGenerator random { 43 };
		QList<QSslCertificate> present;

		for (int step = 0; step < 400; ++step)
		{
			const auto& cert = pool.at (random.bounded (pool.size ()));
			switch (random.bounded (4))
			{
			case 0:
				// Keeps each certificate in the tree at most once, which the comparison of sizes
				// further down relies on.
				if (!present.contains (cert))
				{
					model.AddCert (cert);
					present << cert;
				}
				break;
			case 1:
				// Called for absent certificates too, where neither the model nor the list may
				// change.
				model.RemoveCert (cert);
				present.removeOne (cert);
				break;
			case 2:
			{
				present.clear ();
				// Each candidate gets in with an even chance, so a reset may keep, drop or add
				// certificates, or empty the tree.
				for (const auto& candidate : pool)
					if (random.bounded (2))
						present << candidate;
				model.ResetCerts (present);
				break;
			}
			case 3:
				model.SetBlacklisted (cert, random.bounded (2));
				break;
			}

			// Select one certificate now and then; it must stay itself.
			const auto& rows = selection.selectedRows ();
			// Empty until something has been selected, and again after the chosen row was removed
			// or the model reset. Otherwise the selected index must lead to a certificate that is
			// still in the tree, not to a stale row.
			if (!rows.isEmpty ())
			{
				const auto& chosen = rows.at (0).data (CertsModel::CertificateRole).value<QSslCertificate> ();
				QVERIFY (present.contains (chosen));
			}
			// About one step in five. The emptiness check comes first because there must be
			// something to pick from.
			if (!present.isEmpty () && !random.bounded (5))
			{
				const auto& pick = present.at (random.bounded (present.size ()));
				// The list and the tree are ordered differently, so the picked certificate is
				// searched for by value.
				for (int i = 0; i < model.rowCount (); ++i)
					for (int j = 0; j < model.rowCount (model.index (i, 0)); ++j)
					{
						const auto& idx = model.index (j, 0, model.index (i, 0));
						if (idx.data (CertsModel::CertificateRole).value<QSslCertificate> () == pick)
							selection.select (idx, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
					}
			}

			auto shown = AllCerts (model);
			// The certificates in "present" are distinct, so equal sizes and every one of them
			// found mean that the tree holds nothing else.
			QCOMPARE (shown.size (), present.size ());
			for (const auto& cert : present)
				QVERIFY (shown.contains (cert));

			const auto& names = GroupNames (model);
			// Strictly less, so this also rules out two groups whose names differ only in case,
			// such as "acme" and "ACME".
			for (int i = 1; i < names.size (); ++i)
				QVERIFY (QString::localeAwareCompare (names.at (i - 1).toLower (), names.at (i).toLower ()) < 0);
			for (int i = 0; i < model.rowCount (); ++i)
				QVERIFY (model.rowCount (model.index (i, 0)) > 0);
		}
	}

	// Indexes past the end, in a second column or below a certificate must be invalid, and a
	// certificate row has no children. The tree is thus exactly two levels deep and one column
	// wide.
	void outsideTheTree ()
	{
		CertsModel model;
		model.ResetCerts ({ Cert ("/O=B/CN=A") });
		QVERIFY (!model.index (1, 0).isValid ());
		QVERIFY (!model.index (0, 1).isValid ());
		QVERIFY (!model.index (1, 0, model.index (0, 0)).isValid ());
		QVERIFY (!model.index (0, 0, model.index (0, 0, model.index (0, 0))).isValid ());
		QCOMPARE (model.rowCount (model.index (0, 0, model.index (0, 0))), 0);
		QVERIFY (!model.data ({}).isValid ());
		// Only rows inside a group carry a certificate.
		QVERIFY (!model.index (0, 0).data (CertsModel::CertificateRole).isValid ());
	}
};

QTEST_MAIN (CertsModelTest)
#include "certsmodeltest.moc"
