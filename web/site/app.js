'use strict';
// Wires the page to the calculator's form, which runs in WebAssembly
// (stakecalc.js): the form writes every text the page shows, through `page`.
(function () {
  const byId = (id) => document.getElementById(id);
  const message = byId('message');

  const page = {
    setText(id, text) {
      const element = byId(id);
      if (element instanceof HTMLInputElement) {
        element.value = text;
      } else {
        element.textContent = text;
      }
    },
    getText(id) {
      return byId(id).value;
    },
    // The window's message box is modal; here the message stays in its region
    // until the next Calculate or Reset.
    showMessage(text) {
      message.textContent = text;
      message.scrollIntoView({ block: 'nearest' });
    },
  };

  function withText(calc, text, use) {
    const size = calc.lengthBytesUTF8(text) + 1;
    const copy = calc._malloc(size);
    calc.stringToUTF8(text, copy, size);
    try {
      use(copy);
    } finally {
      calc._free(copy);
    }
  }

  function digitsOnly(event) {
    const typed = event.data ?? event.dataTransfer?.getData('text/plain') ?? '';
    if (/[^0-9]/.test(typed)) event.preventDefault();
  }

  function start(calc) {
    const boxOfElement = new Map();
    for (let i = 0; i < calc._stakecalc_box_count(); ++i) {
      boxOfElement.set(calc.UTF8ToString(calc._stakecalc_box_element_id(i)), calc._stakecalc_box_id(i));
    }
    const form = byId('calculator');
    const calculate = () => {
      message.textContent = '';
      calc._stakecalc_calculate();
    };
    const reset = () => {
      message.textContent = '';
      calc._stakecalc_reset();
    };

    form.addEventListener('input', (event) => {
      const box = boxOfElement.get(event.target.id);
      if (box !== undefined) calc._stakecalc_text_changed(box);
    });
    form.addEventListener('change', (event) => {
      if (event.target.name === 'mode') {
        withText(calc, event.target.value, (name) => calc._stakecalc_select_mode(name));
      }
    });
    form.addEventListener('beforeinput', (event) => {
      if (event.target.classList.contains('runner-number')) digitsOnly(event);
    });
    // Enter in any box or on a radio is the window's default button.
    form.addEventListener('keydown', (event) => {
      if (event.key === 'Enter' && event.target instanceof HTMLInputElement) {
        event.preventDefault();
        calculate();
      }
    });
    form.addEventListener('submit', (event) => event.preventDefault());
    byId('calculate').addEventListener('click', calculate);
    byId('reset').addEventListener('click', reset);

    calc._stakecalc_initialize();
    byId('tab1').focus();
    document.documentElement.dataset.ready = 'true';
    performance.mark('stakecalc-ready');
  }

  // Compiled synchronously (the module is small), so it is ready on return.
  start(createStakecalc({ page }));

  // A service worker needs http(s); opened from disk the page simply runs.
  if ('serviceWorker' in navigator && /^https?:$/.test(location.protocol)) {
    navigator.serviceWorker.register('sw.js');
  }
})();
