#include "app/Startup.h"

#include "app/CorvantaApp.h"
#include "backup/RestoreRecovery.h"
#include "database/DatabaseManager.h"
#include "database/StoreContext.h"
#include "kit/Appearance.h"

#include <QApplication>
#include <QtCharts/QChartView>

#include <iostream>

namespace corvanta {

void initialize_database() {
    DatabaseManager db;
    initialize_database(db);
    db.close();
}

void initialize_database(DatabaseManager& db) {
    if (!db.has_customers()) {
        std::cout << "📦 Adding sample data..." << std::endl;
        db.add_customer("Jane Doe", "555-0199", "jane.doe@example.com", "123 Main St", "P0512345");
        db.add_product("Consulting", "Hourly Rate", 50.0);
        db.save_setting("company_name", "My Business Inc");
        std::cout << "✅ Sample data added!" << std::endl;
    } else {
        std::cout << "✅ Database already has data." << std::endl;
    }
}

void cleanup_plots() {
    try {
        for (QWidget* widget : QApplication::allWidgets()) {
            if (auto* chart = qobject_cast<QChartView*>(widget))
                chart->close();
        }
    } catch (...) {
        // Nothing depends on the charts being closed; this is tidying up.
    }
}

int runApplication(QApplication& app, const std::filesystem::path& appDir,
                   const std::filesystem::path& backupDir) {
    // A restore cut short is settled before the key file and the database are read.
    recover_interrupted_restore(backupDir.empty() ? appDir : backupDir);
    StoreContext::setUp(appDir, backupDir);
    std::cout << "🚀 Starting Corvanta Offline..." << std::endl;
    {
        DatabaseManager db;
        initialize_database(db);
        // The theme last chosen on the settings page (Light when none), set before any
        // window exists, so that the window and the settings page's theme menu agree.
        set_appearance_mode(db.get_theme());
        db.close();
    }

    auto* window = new CorvantaApp();
    // The loop ends when the window is destroyed, not merely when it is hidden.
    app.setQuitOnLastWindowClosed(false);
    QObject::connect(window, &QObject::destroyed, &app, &QCoreApplication::quit);
    window->show();
    app.exec();
    cleanup_plots();
    return 0;
}

} // namespace corvanta
