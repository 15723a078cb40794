// Runs the Khronos glTF validator on each .glb named on the command line and
// prints one JSON line per file: its name and the report's counts and
// messages. Exit status 0 when every file has no error and no warning.
'use strict';
const fs = require('fs');
const path = require('path');
const validator = require(process.env.GLTF_VALIDATOR || 'gltf-validator');

async function main() {
    let clean = true;
    for (const file of process.argv.slice(2)) {
        const report = await validator.validateBytes(new Uint8Array(fs.readFileSync(file)), {
            uri: path.basename(file),
            maxIssues: 100,
        });
        const issues = report.issues;
        const messages = issues.messages.filter((m) => m.severity <= 1);
        console.log(JSON.stringify({
            file: path.basename(file),
            errors: issues.numErrors,
            warnings: issues.numWarnings,
            infos: issues.numInfos,
            hints: issues.numHints,
            messages,
        }));
        if (issues.numErrors !== 0 || issues.numWarnings !== 0) clean = false;
    }
    process.exit(clean ? 0 : 1);
}

main().catch((e) => {
    console.error(e);
    process.exit(2);
});
